#pragma once

#include <limits>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"

namespace tovira {

/// Weight to a hit, for the eye only: when the ship loses hit points the screen flashes red
/// for a moment and the camera shakes a little; when the boss loses some, its hull flashes
/// white. Nothing of it under `SaveData::ReducedMotion`.
class HitFeedback : public engine::Component {
public:
    static constexpr float FlashSeconds = 0.25f;
    static constexpr float FlashAlpha = 0.3f;
    static constexpr float ShakeSeconds = 0.3f;
    /// World units at the start of a shake; it dies away to nothing.
    static constexpr float ShakeAmplitude = 0.06f;
    static constexpr float BossFlashSeconds = 0.07f;

    /// A full-screen image, its colour's alpha set here (0 between hits).
    engine::Ref<engine::Image> flash;
    /// The world camera, shaken around where it stands.
    engine::Ref<engine::Camera> camera;

    /// Starts the flash and the shake, as a lost hit point does.
    void Kick();

protected:
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Shake(float dt);
    void WatchBoss(float dt);
    void RestoreBoss();

    struct Flashed {
        engine::Ref<engine::MeshRenderer> renderer;
        std::shared_ptr<engine::Material> material;
    };
    std::vector<Flashed> bossFlashed;
    float bossFlashLeft = 0.0f;
    int lastBossHp = -1;

    int lastHp = -1;
    float flashLeft = 0.0f;
    float shakeLeft = 0.0f;
    float shakeTime = 0.0f;
    glm::vec3 rest{0.0f};
    /// What was last written, NaN before the first frame so the first place is taken as rest.
    glm::vec3 written{std::numeric_limits<float>::quiet_NaN()};
};

}  // namespace tovira
