/*
 * Steps through the sprites in a routine that starts on activation and is stopped on deactivation,
 * so that two never run side by side.
 */
#include "game/presentation/SpriteAnimation.h"

namespace tovira {

void SpriteAnimation::OnEnable() {
    counter = 0;
    if (spriteList.empty()) return;  // nothing to show
    animationRoutine = StartRoutine(FrameRoutine());
}

void SpriteAnimation::OnDisable() { StopRoutine(animationRoutine); }

engine::Routine SpriteAnimation::FrameRoutine() {
    while (true) {
        if (spriteRenderer) spriteRenderer->sprite = spriteList[static_cast<std::size_t>(counter)];
        // With three sprites the counter runs 0, 1, 2, 0.
        if (++counter >= static_cast<std::int32_t>(spriteList.size())) counter = 0;
        co_await engine::WaitSeconds(oneFrameTime);
    }
}

}  // namespace tovira
