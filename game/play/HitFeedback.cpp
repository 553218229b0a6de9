#include "game/play/HitFeedback.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/core/Tags.h"
#include "game/field/EnemyController.h"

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
    // Reduced motion switched on mid-flash ends it at once. Asked only while something moves:
    // the setting is a read of the saved data.
    if ((flashLeft > 0.0f || shakeLeft > 0.0f) && SaveData::ReducedMotion()) flashLeft = shakeLeft = 0.0f;

    const float dt = engine::Time::FrameTime();
    flashLeft = std::max(0.0f, flashLeft - dt);
    if (engine::Image* image = flash.Get()) image->color.a = FlashAlpha * flashLeft / FlashSeconds;
    Shake(dt);
    WatchBoss(dt);
}

void HitFeedback::WatchBoss(float dt) {
    EnemyController* boss = nullptr;
    for (engine::SceneObject* o : GetScene().FindAllWithTag(Tags::Boss)) {
        auto* enemy = o->GetComponent<EnemyController>();
        if (enemy && enemy->IsBoss() && !enemy->IsDead()) boss = enemy;
        if (boss) break;
    }
    const ScoreManager* counter = boss ? boss->scoreManager.Get() : nullptr;
    const int hp = counter ? counter->score : -1;
    const bool hit = lastBossHp > 0 && hp >= 0 && hp < lastBossHp && !SaveData::ReducedMotion();
    lastBossHp = hp;
    if (hit && bossFlashed.empty()) {
        // One material for the moment of the flash; the hull's own ones come back after. The
        // hull's colours are in its vertices, which the material multiplies: a plain white
        // would only unshade them, so it is over-bright, and the dark wood shows near white.
        static const std::shared_ptr<engine::Material> white = engine::Material::Create(
            "boss-hit-flash", engine::Color(3.0f, 2.9f, 2.7f, 1.0f), engine::Material::Shading::Unlit);
        for (engine::MeshRenderer* r : boss->Owner().GetComponentsInChildren<engine::MeshRenderer>()) {
            bossFlashed.push_back({r, r->material});
            r->material = white;
        }
    }
    if (hit) bossFlashLeft = BossFlashSeconds;
    bossFlashLeft = std::max(0.0f, bossFlashLeft - dt);
    if (bossFlashLeft == 0.0f || (!bossFlashed.empty() && SaveData::ReducedMotion())) RestoreBoss();
}

void HitFeedback::RestoreBoss() {
    for (Flashed& f : bossFlashed)
        if (engine::MeshRenderer* r = f.renderer.Get()) r->material = f.material;
    bossFlashed.clear();
}

void HitFeedback::OnDestroy() { RestoreBoss(); }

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
