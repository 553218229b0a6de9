/*
 * Advances the texture offset stored in the material each frame; that offset is the only scroll
 * state.
 */
#include "game/presentation/UvAnimation.h"

#include "engine/time/Time.h"

namespace tovira {

void UvAnimation::OnStart() {
    if (material) material->mainTextureOffset = glm::vec2(0.0f);
}

void UvAnimation::OnUpdate() {
    if (!material) return;
    glm::vec2 offset = material->mainTextureOffset;
    for (int axis = 0; axis < 2; ++axis) {
        offset[axis] += engine::Time::FrameTime() * speed[axis];
        // One correction is enough while a frame scrolls less than 1: 0.95 + 0.1 = 1.05 becomes
        // 0.05.
        if (offset[axis] < 0.0f) offset[axis] += 1.0f;
        if (offset[axis] > 1.0f) offset[axis] -= 1.0f;
    }
    material->mainTextureOffset = offset;
}

}  // namespace tovira
