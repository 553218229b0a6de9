#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/PhysicsWorld.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Template.h"
#include "game/core/ScoreManager.h"

namespace tovira {

class SoundManager;
class TweenMove;

/// An enemy ship of the course, or the boss. Ordinary ships sail towards falling z while the
/// player's ship advances, keep their distance from ships and rocks ahead, fire from their
/// cannons, and explode into score and items on their last hit; the boss stays put, opens the
/// boss battle and sinks on its last hit. Ships carry the tags "Enemy1" to "Enemy4" by type.
class EnemyController : public engine::Component {
public:
    enum class ENEMY_TYPE : int { SMALL = 0, MEDIUM = 1, BIG = 2, BOSS = 3 };

    class CannonData {
    public:
        /// Shown shortly before the cannon fires; its bombs start where it stands.
        engine::Ref<engine::SceneObject> cannonReady;
        float nextFireWaitCounter = 0.0f;
    };

    static constexpr float enemyStopLimit = 7.0f;
    static constexpr float rockStopLimit = 5.0f;
    static constexpr float Acceleration = 2.0f;
    static constexpr float cannonReadyTime = 0.5f;
    /// Seconds between two looks ahead.
    static constexpr float LookInterval = 0.5f;

    // Scene data of the template.
    engine::Ref<ScoreManager> scoreManager;
    /// Holds the hit-point display.
    engine::Ref<engine::SceneObject> hp;
    ENEMY_TYPE EnemyType = ENEMY_TYPE::SMALL;
    engine::Template bombTemplate;
    std::vector<CannonData> cannonList;
    engine::Template crashEffect;
    std::vector<engine::Ref<engine::SceneObject>> bossCrashEffects;
    engine::Ref<engine::SceneObject> bossSmokeEffect;
    engine::Ref<TweenMove> bossSinkingAction;
    std::vector<engine::Ref<engine::SceneObject>> bossModels;
    /// Its world z is the depth at which hit effects appear.
    engine::Ref<engine::SceneObject> hitPos;
    engine::Template hitEffect;
    engine::Ref<engine::SceneObject> wake;
    engine::Template itemGetEffect;
    engine::Ref<engine::SceneObject> itemGetEffectParents;

    float EnemySpeed() const { return enemySpeed; }
    bool MoveOk() const { return moveOk; }
    bool IsBoss() const { return isBoss; }
    bool IsDead() const { return isDead; }
    std::int32_t BossId() const { return bossId; }
    float EnemyMaxSpeed() const { return enemyMaxSpeed; }

protected:
    void OnStart() override;
    /// What the ship does when created; runs once, at its start or at an earlier contact.
    void Begin();
    void OnUpdate() override;
    void OnTrigger(engine::SceneObject& other) override;

private:
    void LookAhead();
    void SpeedControl();
    void ResetFireWaitCounter(float rate);
    void CannonControl();
    void Fire(CannonData& cannon);
    /// Destroys the bomb and takes a hit point; true when that destroyed the ship.
    bool HitBomb(engine::SceneObject& collider);
    void Explosion();
    engine::Routine BossDeadAction();
    float BombInterval() const;

    float enemySpeed = 0.0f;
    engine::Ref<SoundManager> sm;
    bool moveOk = false;
    bool isBoss = false;
    bool isDead = false;
    bool begun = false;
    std::int32_t bossId = 0;
    float enemyMaxSpeed = 0.0f;
    float waitCounter = 0.0f;
    float deltaTime = 0.0f;
};

}  // namespace tovira
