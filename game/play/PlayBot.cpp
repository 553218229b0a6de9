#include "game/play/PlayBot.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/core/GameConst.h"
#include "game/core/GameData.h"
#include "game/core/ScoreManager.h"
#include "game/core/Tags.h"
#include "game/field/EnemyController.h"
#include "game/field/RockController.h"
#include "game/play/PlayerController.h"
#include "game/play/UiController.h"

namespace tovira {
namespace {

int LaneOf(float x) { return std::clamp(static_cast<int>(std::lround(x / GameConst::RouteXPitch)), -1, 1); }

// Hit points an obstacle still has: its digit counter when it shows one.
int HitPointsOf(const engine::SceneObject& o, int fallback) {
    if (auto* rock = o.GetComponent<RockController>())
        if (ScoreManager* counter = rock->scoreManager.Get()) return counter->score;
    if (auto* counter = o.GetComponentInChildren<ScoreManager>()) return counter->score;
    return fallback;
}

}  // namespace

std::array<float, 3> PlayBot::JudgeLanes() const {
    std::array<float, 3> value{0.0f, 0.1f, 0.0f};  // the centre keeps both ways open
    PlayerController* player = PlayerController::Instance();
    if (!player || !player->PlayerObject()) return value;
    const float shipZ = player->PlayerObject()->GetTransform().Position().z;
    const float speed = std::max(player->PlayerSpeed(), 0.5f);
    const int lane = player->playerXpos;
    const float interval = std::max(GameData::PlayerBombInterval(), 0.1f);
    const bool superBombs = UiController::Instance() && UiController::Instance()->SuperBombLastCount() > 0;
    engine::Scene& scene = GetScene();

    auto ahead = [&](const engine::SceneObject& o, float& dz, int& objectLane) {
        const glm::vec3 p = o.GetTransform().Position();
        dz = p.z - shipZ;
        objectLane = LaneOf(p.x);
        return dz > -0.3f && dz < sight;
    };
    // A bomb-swallowing barrel shields whatever lies behind it in its lane.
    std::array<float, 3> shieldAt{sight, sight, sight};
    for (engine::SceneObject* o : scene.FindAllWithTag(Tags::BombBlocker)) {
        float dz;
        int l;
        if (ahead(*o, dz, l))
            shieldAt[static_cast<std::size_t>(l + 1)] =
                std::min(shieldAt[static_cast<std::size_t>(l + 1)], dz);
    }
    // How long an object ahead takes to reach the ship: rocks wait, ships sail at it, and
    // cannonballs fly at it.
    auto closing = [&](const engine::SceneObject& o) {
        float v = speed;
        if (auto* enemy = o.GetComponent<EnemyController>()) v += enemy->EnemySpeed();
        if (auto* body = o.GetComponent<engine::PhysicsBody>()) v += std::max(-body->Velocity().z, 0.0f);
        return std::max(v, 0.5f);
    };
    struct Obstacle {
        const char* tag;
        int hitPoints;
    };
    // The boss stands across every lane: no lane escapes it, so it is fought, not judged.
    for (const Obstacle kind :
         {Obstacle{Tags::Rock, GameConst::RockMaxHp}, Obstacle{Tags::SmallEnemy, GameConst::EnemyMaxHp[0]},
          Obstacle{Tags::MediumEnemy, GameConst::EnemyMaxHp[1]},
          Obstacle{Tags::BigEnemy, GameConst::EnemyMaxHp[2]}}) {
        for (engine::SceneObject* o : scene.FindAllWithTag(kind.tag)) {
            float dz;
            int l;
            if (!ahead(*o, dz, l)) continue;
            // Another lane is judged as if the ship were already there (a change takes 0.3 s).
            const float moveTime = l == lane ? 0.0f : 0.3f * static_cast<float>(std::abs(l - lane));
            const float timeToReach = std::max(dz, 0.0f) / closing(*o) - moveTime;
            const int hp = HitPointsOf(*o, kind.hitPoints);
            // Bombs only fly down the ship's own lane; super bombs come four times as often.
            const float shotGap = superBombs ? GameConst::PlayerSuperBombInterval : interval;
            const float timeToBreak = static_cast<float>(hp) * shotGap + dz / bombSpeed;
            const bool shielded = shieldAt[static_cast<std::size_t>(l + 1)] < dz;
            const bool breaksInTime = !shielded && timeToBreak < timeToReach * 0.8f;
            const float danger = breaksInTime ? 0.5f : 12.0f;
            value[static_cast<std::size_t>(l + 1)] -= danger / (1.0f + std::max(dz, 0.0f) * 0.4f);
            // A ship that sinks in time is worth staying for: its score and what it drops.
            if (breaksInTime && kind.hitPoints != GameConst::RockMaxHp)
                value[static_cast<std::size_t>(l + 1)] += 0.08f * static_cast<float>(kind.hitPoints);
        }
    }
    // Cannonballs cannot be broken: a lane is only as good as the shots that reach the ship
    // there. A ball that passes before the ship could arrive in another lane does no harm there.
    for (const char* tag : {Tags::EnemyBomb, Tags::BossBomb}) {
        for (engine::SceneObject* o : scene.FindAllWithTag(tag)) {
            float dz;
            int l;
            if (!ahead(*o, dz, l)) continue;
            const float timeToReach = std::max(dz, 0.0f) / closing(*o);
            const float moveTime = 0.3f * static_cast<float>(std::abs(l - lane));
            if (l != lane && timeToReach < moveTime - 0.15f) continue;
            value[static_cast<std::size_t>(l + 1)] -= 12.0f / (1.0f + timeToReach * 2.0f);
        }
    }
    const int hp = GameData::PlayerHp();
    struct Prize {
        const char* tag;
        float worth;
    };
    for (const Prize prize :
         {Prize{Tags::Coin, 1.0f}, Prize{Tags::Heart, hp < GameConst::PlayerMaxHp ? 3.0f : 0.2f},
          Prize{Tags::SuperBombPack, 2.0f}}) {
        for (engine::SceneObject* o : scene.FindAllWithTag(prize.tag)) {
            float dz;
            int l;
            if (ahead(*o, dz, l)) value[static_cast<std::size_t>(l + 1)] += prize.worth / (1.0f + dz * 0.2f);
        }
    }
    value[static_cast<std::size_t>(lane + 1)] += 0.3f;  // changing lanes for nothing is a risk
    return value;
}

void PlayBot::OnUpdate() {
    untilNextLook -= engine::Time::FrameTime();
    if (untilNextLook > 0.0f) return;
    untilNextLook = reactionTime;
    PlayerController* player = PlayerController::Instance();
    if (!player || player->GetStatus() != PlayerController::Status::Running) return;

    const auto value = JudgeLanes();
    const int lane = player->playerXpos;
    int best = static_cast<int>(std::max_element(value.begin(), value.end()) - value.begin()) - 1;
    // The far lane is reached through the middle one: not when the middle is blocked.
    if (std::abs(best - lane) == 2 && value[1] < value[static_cast<std::size_t>(lane + 1)]) best = lane;
    if (best < lane) {
        player->OnFlickLeft();
        ++flicks;
    } else if (best > lane) {
        player->OnFlickRight();
        ++flicks;
    }

    // A wall (every lane blocked close ahead) or a boss to sink, and no super bombs in the air
    // yet.
    UiController* ui = UiController::Instance();
    const bool wall = std::all_of(value.begin(), value.end(), [](float v) { return v < -2.0f; });
    const bool boss = player->GetBossMode() == PlayerController::BossMode::Battle;
    if ((wall || boss) && ui && ui->SuperBombLastCount() == 0 && GameData::SuperBombItemCount > 0)
        if (engine::SceneObject* button = ui->superBombButton.Get(); button && button->ActiveInHierarchy()) {
            ui->OnSuperBombButton();
            ++presses;
        }
}

}  // namespace tovira
