/*
 * Moves every child by one frame's step, then wraps it axis by axis.
 */
#include "game/presentation/RainFall.h"

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

namespace tovira {

void RainFall::OnUpdate() {
    const glm::vec3 step = velocity * engine::Time::FrameTime();
    for (engine::Transform* child : GetTransform().Children()) {
        glm::vec3 p = child->LocalPosition() + step;
        for (int axis = 0; axis < 3; ++axis) {
            const float h = halfSize[axis];
            // A zero or negative half size leaves that axis unwrapped.
            if (h <= 0.0f) continue;
            // With h = 6, a streak at -6.1 reappears at 5.9, keeping its overshoot.
            if (p[axis] < -h) p[axis] += 2.0f * h;
            if (p[axis] > h) p[axis] -= 2.0f * h;
        }
        child->SetLocalPosition(p);
    }
}

}  // namespace tovira
