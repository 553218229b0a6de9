#include "game/play/HitFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"

namespace tovira {

void HitFeedback::Kick() {
    if (SaveData::ReducedMotion()) return;
    flashLeft = FlashSeconds;
    shakeLeft = ShakeSeconds;
    shakeTime = 0.0f;
}

void HitFeedback::OnUpdate() {
    const int hp = GameData::PlayerHp();
    if (lastHp >= 0 && hp < lastHp) Kick();
    lastHp = hp;
    // Reduced motion switched on mid-flash ends it at once.
    if (SaveData::ReducedMotion()) flashLeft = shakeLeft = 0.0f;

    const float dt = engine::Time::FrameTime();
    flashLeft = std::max(0.0f, flashLeft - dt);
    if (engine::Image* image = flash.Get()) image->color.a = FlashAlpha * flashLeft / FlashSeconds;
    Shake(dt);
}

// Presentation only: the offsets come from the clock, never from the play's random numbers,
// so a recorded play replays the same with or without the shake.
void HitFeedback::Shake(float dt) {
    engine::Camera* cam = camera.Get();
    if (!cam) return;
    engine::Transform& t = cam->GetTransform();
    // Its place stays as it was unless something else has placed the camera since.
    if (t.LocalPosition() != written) rest = t.LocalPosition();
    shakeLeft = std::max(0.0f, shakeLeft - dt);
    shakeTime += dt;
    const float a = ShakeAmplitude * shakeLeft / ShakeSeconds;
    const glm::vec3 applied =
        a > 0.0f ? glm::vec3(a * std::sin(shakeTime * 71.0f), a * std::sin(shakeTime * 53.0f + 1.3f), 0.0f)
                 : glm::vec3(0.0f);
    written = rest + applied;
    if (written != t.LocalPosition()) t.SetLocalPosition(written);
}

}  // namespace tovira
