/*
 * Sums frame time; after 0.25 s at the default speed, one step leaves 0.15 for later.
 */
#include "game/screens/LoadingRoll.h"

#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace tovira {

void LoadingRoll::OnUpdate() {
    counter += engine::Time::FrameTime();
    if (counter >= rollSpeed) {
        counter -= rollSpeed;
        GetTransform().Rotate({0.0f, 0.0f, -45.0f});
    }
}

}  // namespace tovira
