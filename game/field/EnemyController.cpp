/*
 * Runs an enemy ship or boss from its placing to its sinking. `Begin` sets it up once; then
 * `OnUpdate` adjusts the speed each frame while the player advances, and at intervals looks ahead
 * to decide whether to sail on and whether to fire. The two halves meet in `moveOk`, which a look
 * sets and `SpeedControl` reads in later frames. Contacts arrive in `OnTrigger` and take hit
 * points; the last one leads to `Explosion`, which removes an ordinary ship at once but starts a
 * timed sinking for a boss.
 */
#include "game/field/EnemyController.h"

#include <algorithm>
#include <string_view>

#include "engine/app/Trace.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/PlayStats.h"
#include "game/core/PlayerSide.h"
#include "game/core/ScoreSink.h"
#include "game/core/Show.h"
#include "game/core/Tags.h"
#include "game/core/Utility.h"
#include "game/field/BombController.h"
#include "game/field/ItemGenerator.h"
#include "game/field/WorldManager.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/TweenMove.h"

namespace tovira {

namespace {

bool IsShipTag(const engine::SceneObject& o) {
    return o.CompareTag(Tags::SmallEnemy) || o.CompareTag(Tags::MediumEnemy) ||
           o.CompareTag(Tags::BigEnemy) || o.CompareTag(Tags::Boss);
}

bool IsItemTag(const engine::SceneObject& o) {
    return o.CompareTag(Tags::Coin) || o.CompareTag(Tags::Heart) || o.CompareTag(Tags::SuperBombPack) ||
           o.CompareTag(Tags::BombBlocker);
}

}  // namespace

// Placement by the course comes after the copy is made, so the ship reads its position here.
void EnemyController::OnStart() { Begin(); }

// A ship placed over a rock meets it in the physics step before its first frame: it must know
// by then whether it is the boss and how many hit points it has.
void EnemyController::Begin() {
    // Reached from both `OnStart` and `OnTrigger`, whichever comes first. A second run would give
    // back the hit points already lost.
    if (begun) return;
    begun = true;
    sm = SoundManager::Instance();
    moveOk = true;
    Show(wake, true);
    enemyMaxSpeed = GameData::EnemyMaxSpeed;
    isBoss = EnemyType == ENEMY_TYPE::BOSS;

    int hitPoints = 0;
    if (isBoss) {
        // Without a world manager the boss is that of stage 1.
        const int stage = WorldManager::Instance() ? WorldManager::Instance()->StageId() : 1;
        bossId = GameConst::BossId(stage);
        for (std::size_t i = 0; i < bossModels.size(); ++i)
            Show(bossModels[i], static_cast<std::int32_t>(i) == bossId);
        if (auto* player = PlayerSide::Current()) player->BossBattleStart(GetTransform().Position().z);
        enemyMaxSpeed = GameData::BossMaxSpeed;
        hitPoints = GameConst::BossMaxHp[static_cast<std::size_t>(bossId)];
    } else {
        hitPoints = GameConst::EnemyMaxHp[static_cast<std::size_t>(EnemyType)];
        engine::Trace::Write(
            "enemy",
            {{"kind", PlayStats::EnemyKindName(static_cast<std::size_t>(EnemyType))}, {"what", "placed"}});
    }

    if (auto* counter = scoreManager.Get()) counter->SetScore(hitPoints);
    ResetFireWaitCounter(1.0f);
    // A ship that sinks at the first hit shows no hit points.
    Show(hp, hitPoints > 1);
}

void EnemyController::OnUpdate() {
    if (isDead) return;
    PlayerSide* player = PlayerSide::Current();
    const bool advancing = player && player->IsMove();
    if (advancing) {
        if (isBoss) {
            // Set again every frame before `SpeedControl`, because `LookAhead` may have turned it
            // on: the boss never speeds up here, it can only slow to a stop.
            moveOk = false;
        } else if (player->GetBossMode() != PlayerSide::BossMode::None &&
                   GetTransform().Position().z > player->BossPos()) {
            // During a boss battle, ships farther along z than the boss brake and stay behind it.
            moveOk = false;
        }
        SpeedControl();
    }

    const float dt = engine::Time::FrameTime();
    // Gathers the time since the last look, which `CannonControl` takes off the waits in one go.
    // It is therefore cleared only after the look, whereas `waitCounter` can be cleared before it.
    deltaTime += dt;
    waitCounter += dt;
    if (waitCounter < LookInterval) return;
    waitCounter = 0.0f;

    if (advancing)
        LookAhead();
    else
        ResetFireWaitCounter(1.0f);
    deltaTime = 0.0f;
}

void EnemyController::LookAhead() {
    std::optional<engine::PhysicsWorld::RaycastHit> hit;
    if (auto* physics = GetScene().GetSystem<engine::PhysicsWorld>())
        hit = physics->Raycast(GetTransform().Position() + glm::vec3(0, 0.1f, 0), {0, 0, -1});
    // With nothing in the way the ship sails on; the checks below only take this back when the gap
    // along z is at or under a limit. With a limit of 3, a ship at z 20 stops for one at 17 but
    // not for one at 16.
    moveOk = true;
    const float z = GetTransform().Position().z;
    if (hit && hit->object && IsShipTag(*hit->object)) {
        moveOk = (z - hit->object->GetTransform().Position().z) > enemyStopLimit;
        // The boss fires even with another ship ahead.
        if (isBoss)
            CannonControl();
        else
            ResetFireWaitCounter(0.5f);  // never fire over another ship
        return;
    }
    // With `EnemyRockAttack` on, a rock does not hold the ship back and it runs into it; see the
    // rock case in `OnTrigger`.
    if (hit && hit->object && hit->object->CompareTag(Tags::Rock) && !GameData::EnemyRockAttack)
        moveOk = (z - hit->object->GetTransform().Position().z) > rockStopLimit;
    CannonControl();
}

void EnemyController::SpeedControl() {
    const float dt = engine::Time::FrameTime();
    if (moveOk)
        enemySpeed = std::min(enemyMaxSpeed, enemySpeed + Acceleration * dt);
    else
        enemySpeed = std::max(0.0f, enemySpeed - Acceleration * dt);
    engine::Transform& t = GetTransform();
    t.Translate(t.LocalRotation() * glm::vec3(0, 0, -enemySpeed * dt));
    Show(wake, moveOk);
}

float EnemyController::BombInterval() const {
    return GameData::EnemyBombInterval[static_cast<std::size_t>(EnemyType)];
}

// Restarts every cannon's wait. Repeated at each look, as while the player stands still, it keeps
// the cannons from ever running down.
void EnemyController::ResetFireWaitCounter(float rate) {
    for (std::size_t i = 0; i < cannonList.size(); ++i) {
        CannonData& cannon = cannonList[i];
        // The index staggers the cannons by a second each and is not scaled by `rate`. With an
        // interval of 2, a rate of 0.5 and a draw of 0.8, cannon 1 waits 1 + (2 + 0.3) * 0.5 =
        // 2.15 seconds.
        cannon.nextFireWaitCounter =
            static_cast<float>(i) + (BombInterval() + (Utility::Random(0.0f, 1.0f) - 0.5f)) * rate;
        Show(cannon.cannonReady, false);
    }
}

void EnemyController::CannonControl() {
    PlayerSide* player = PlayerSide::Current();
    // Once the boss is beaten the remaining ships hold their fire.
    if (player && player->GetBossMode() == PlayerSide::BossMode::Clear) {
        ResetFireWaitCounter(0.5f);
        return;
    }
    int fired = 0;
    for (CannonData& cannon : cannonList) {
        if (cannon.nextFireWaitCounter > 0.0f) {
            // A wait that runs out here fires at the next look, not this one: 0.05 less 0.1 gives
            // -0.05, which shows the ready sign now and takes the other branch next time.
            cannon.nextFireWaitCounter -= deltaTime;
            Show(cannon.cannonReady, cannon.nextFireWaitCounter <= cannonReadyTime);
        } else {
            // At most two cannons fire per look. Leaving the loop also skips the countdown of the
            // cannons after this one for this look.
            if (fired == 2) break;
            Fire(cannon);
            ++fired;
        }
    }
}

void EnemyController::Fire(CannonData& cannon) {
    Show(cannon.cannonReady, false);
    if (auto* sound = sm.Get()) sound->PlaySeAt(GameScreenSound::Cannon, GetTransform().Position().x);
    const glm::vec3 start =
        cannon.cannonReady ? cannon.cannonReady->GetTransform().Position() : GetTransform().Position();
    // The bomb goes under the ship's parent, not the ship, so it does not follow the ship's own
    // movement. The negative power sends it the way the ship faces, towards lower z.
    BombController::Launch(GetScene(), bombTemplate, GetTransform().Parent(), start, -GameData::BombSpeed,
                           Boundaries::EnemyBombLimit, "EnemyController");
    // Half a second either way: an interval of 3 gives 2.5 to 3.5.
    cannon.nextFireWaitCounter = BombInterval() + Utility::Random(0.0f, 1.0f) - 0.5f;
}

void EnemyController::OnTrigger(engine::SceneObject& other) {
    Begin();
    if (isDead) return;
    if (other.CompareTag(Tags::PlayerBomb)) {
        // `HitBomb` must stand first, so that the boss takes the damage too. It is true only for
        // the hit that sinks the ship, so points come once, and none come from here for a boss.
        if (HitBomb(other) && !isBoss)
            if (auto* score = ScoreSink::Current())
                score->AddScoreAt(GameConst::EnemyScore[static_cast<std::size_t>(EnemyType)],
                                  GetTransform().Position());
    } else if (other.CompareTag(Tags::BossBomb)) {
        // A boss's bomb hurts the ships it meets, but earns the player nothing.
        HitBomb(other);
    } else if (other.CompareTag(Tags::ClearingBoundary)) {
        // Left behind, not sunk: no explosion, no items, no count.
        engine::Destroy(Owner());
    } else if (IsItemTag(other)) {
        engine::Transform* parent = itemGetEffectParents ? &itemGetEffectParents->GetTransform() : nullptr;
        GetScene().CreateCopy(itemGetEffect, parent).GetTransform().SetLocalPosition({0, 0, 0});
        engine::Destroy(other);
    } else if (other.CompareTag(Tags::Rock)) {
        // A rock costs one hit point, like a bomb, and is used up either way. Without a counter,
        // nothing is left and the first hit sinks the ship.
        const int left = scoreManager ? scoreManager->SubScore() : 0;
        if (left > 0) {
            if (auto* sound = sm.Get())
                sound->PlaySeAt(GameScreenSound::EnemyBomb, other.GetTransform().Position().x);
            GetScene()
                .CreateCopy(crashEffect, other.GetTransform().Parent())
                .GetTransform()
                .SetPosition(other.GetTransform().Position());
        } else {
            Explosion();
        }
        engine::Destroy(other);
    }
}

bool EnemyController::HitBomb(engine::SceneObject& collider) {
    // Read before the bomb is destroyed, as the hit effect and its sound need it.
    const glm::vec3 bombPos = collider.GetTransform().Position();
    engine::Destroy(collider);
    const int left = scoreManager ? scoreManager->SubScore() : 0;
    if (left > 0) {
        const float z = hitPos ? hitPos->GetTransform().Position().z : GetTransform().Position().z;
        GetScene()
            .CreateCopy(hitEffect, GetTransform().Parent())
            .GetTransform()
            .SetPosition({bombPos.x, bombPos.y, z});
        if (auto* sound = sm.Get()) sound->PlaySeAt(GameScreenSound::Hit, bombPos.x);
        return false;
    }
    Explosion();
    return true;
}

void EnemyController::Explosion() {
    if (isBoss) {
        // The boss's object is kept, since the routine runs on it and moves it.
        StartRoutine(BossDeadAction());
        return;
    }
    ++PlayStats::enemiesSunk;
    engine::Trace::Write(
        "enemy", {{"kind", PlayStats::EnemyKindName(static_cast<std::size_t>(EnemyType))}, {"what", "sunk"}});
    if (auto* sound = sm.Get()) sound->PlaySeAt(GameScreenSound::EnemyBomb, GetTransform().Position().x);
    engine::Transform* parent = GetTransform().Parent();
    // Effect and items go under the parent, because the ship itself is removed just below.
    GetScene().CreateCopy(crashEffect, parent).GetTransform().SetPosition(GetTransform().Position());
    if (auto* items = ItemGenerator::Instance())
        items->Generate(GameData::EnemyItemCount[static_cast<std::size_t>(EnemyType)], GetTransform(),
                        parent);
    engine::Destroy(Owner());
}

engine::Routine EnemyController::BossDeadAction() {
    if (auto* sound = sm.Get()) sound->StopBgm();
    Show(hp, false);
    if (auto* player = PlayerSide::Current()) player->SetBossClear(GetTransform().Position());
    for (CannonData& cannon : cannonList) Show(cannon.cannonReady, false);
    // From here `OnUpdate` and `OnTrigger` return early, so a sinking boss neither moves by
    // itself, fires nor takes hits.
    isDead = true;
    if (auto* sound = sm.Get()) sound->PlaySe(GameScreenSound::Crash, 1.0f);
    if (!bossCrashEffects.empty()) Show(bossCrashEffects[0], true);
    co_await engine::WaitSeconds(1.0f);

    bool sinking = false;
    // Effect 0 has already been shown, so this starts at 1. With three effects they appear at 0, 1
    // and 2 seconds, and the routine ends at 3. With one or none, the boss still smokes and sinks
    // after the first second.
    for (std::size_t next = 1;; ++next) {
        Show(bossSmokeEffect, true);
        // The sinking starts on the first pass only; a later start would begin again from the
        // height reached by then.
        if (!sinking) {
            sinking = true;
            if (auto* tween = bossSinkingAction.Get()) {
                const glm::vec3 from = GetTransform().Position();
                tween->Run(from, {from.x, -12.0f, from.z}, -1.0f, 0.0f);
            }
        }
        if (next >= bossCrashEffects.size()) break;
        Show(bossCrashEffects[next], true);
        co_await engine::WaitSeconds(1.0f);
    }
}

}  // namespace tovira
