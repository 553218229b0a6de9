/*
 * Scales `rollSpeed` by frame time times 60, so a 1/30-second frame turns twice `rollSpeed`.
 */
#include "game/presentation/RollAnimation.h"

#include "engine/scene/Transform.h"
#include "engine/time/Time.h"

namespace tovira {

void RollAnimation::OnUpdate() { GetTransform().Rotate(rollSpeed * (engine::Time::FrameTime() * 60.0f)); }

}  // namespace tovira
