/*
 * Scales `roll` by one random draw; 0.25 turns (0, 0, 360) into (0, 0, 90).
 */
#include "game/presentation/RandomRoll.h"

#include "engine/scene/Transform.h"
#include "game/core/Utility.h"

namespace tovira {

void RandomRoll::OnStart() {
    const float r = Utility::Random(0.0f, 1.0f);
    GetTransform().Rotate(roll * r);
}

}  // namespace tovira
