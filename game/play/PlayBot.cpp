#include "game/play/PlayBot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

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

constexpr float LaneX(int lane) { return static_cast<float>(lane) * GameConst::RouteXPitch; }

int LaneOf(float x) { return std::clamp(static_cast<int>(std::lround(x / GameConst::RouteXPitch)), -1, 1); }

// Hit points an obstacle still has: its digit counter when it shows one.
int HitPointsOf(const engine::SceneObject& o, int fallback) {
    if (auto* rock = o.GetComponent<RockController>())
        if (ScoreManager* counter = rock->scoreManager.Get()) return counter->score;
    if (auto* counter = o.GetComponentInChildren<ScoreManager>()) return counter->score;
    return fallback;
}

}  // namespace

std::optional<float> PlayBot::FirstBallContact(const std::vector<Ball>& balls, float shipX, float targetX,
                                               float shipSpeed, float delay) {
    constexpr float step = 0.05f;
    const int steps = static_cast<int>(ContactHorizon / step);
    // The turn starts at the first step at or after `delay`; the ship then slides at side speed.
    const int turnAt = static_cast<int>(std::ceil(delay / step - 1e-4f));
    const float slide = GameConst::PlayerMoveSideSpeed * step;
    auto shipXAt = [&](int k) {
        const float moved = slide * static_cast<float>(std::max(0, k - turnAt));
        return targetX > shipX ? std::min(targetX, shipX + moved) : std::max(targetX, shipX - moved);
    };
    std::optional<float> first;
    for (const Ball& ball : balls) {
        const float closing = shipSpeed - ball.vz;
        // Only the steps while the ball is alongside the ship along the course can meet it.
        int from = 0;
        if (ball.dz >= ContactHalfLength) {
            if (closing <= 0.0f) continue;
            from = static_cast<int>(std::ceil((ball.dz - ContactHalfLength) / closing / step - 1e-4f));
        }
        for (int k = from; k <= steps; ++k) {
            const float t = static_cast<float>(k) * step;
            const float dz = ball.dz - closing * t;
            if (dz < -ContactHalfLength) break;  // passed behind the ship
            if (std::abs(dz) < ContactHalfLength && std::abs(shipXAt(k) - ball.x) < ContactHalfWidth) {
                if (!first || t < *first) first = t;
                break;
            }
        }
    }
    return first;
}

// What every phase of one judgement starts from: where the ship is, how fast it sails, its lane.
struct PlayBot::Outlook {
    PlayerController& player;
    engine::Scene& scene;
    float shipZ = 0.0f;
    float speed = 0.0f;
    int lane = 0;
    float sight = 0.0f;
    // Against the boss, super bombs are what sinks it in time.
    bool bossBattle = false;

    // Whether `o` lies within sight ahead (or still alongside), and how far ahead and in which lane.
    bool Ahead(const engine::SceneObject& o, float& dz, int& objectLane) const {
        const glm::vec3 p = o.GetTransform().Position();
        dz = p.z - shipZ;
        objectLane = LaneOf(p.x);
        return dz > -AlongsideReach && dz < sight;
    }
    // How fast an object ahead comes at the ship: rocks wait, ships sail at it, and cannonballs
    // fly at it.
    float Closing(const engine::SceneObject& o) const {
        float v = speed;
        if (auto* enemy = o.GetComponent<EnemyController>()) v += enemy->EnemySpeed();
        if (auto* body = o.GetComponent<engine::PhysicsBody>()) v += std::max(-body->Velocity().z, 0.0f);
        return std::max(v, 0.5f);
    }
};

std::array<float, 3> PlayBot::JudgeLanes() const {
    std::array<float, 3> value{0.0f, 0.1f, 0.0f};  // the centre keeps both ways open
    PlayerController* player = PlayerController::Instance();
    if (!player || !player->PlayerObject()) return value;
    const Outlook outlook{*player,
                          GetScene(),
                          player->PlayerObject()->GetTransform().Position().z,
                          std::max(player->PlayerSpeed(), 0.5f),
                          player->playerXpos,
                          sight,
                          player->GetBossMode() == PlayerController::BossMode::Battle};
    JudgeObstacles(outlook, value);
    JudgeCannonballs(outlook, value);
    JudgePrizes(outlook, value);
    if (outlook.bossBattle) JudgeBossBarrels(outlook, value);
    value[static_cast<std::size_t>(outlook.lane + 1)] += 0.3f;  // changing lanes for nothing is a risk
    return value;
}

void PlayBot::JudgeObstacles(const Outlook& outlook, std::array<float, 3>& value) const {
    const float interval = std::max(GameData::PlayerBombInterval(), 0.1f);
    const bool superBombs = UiController::Instance() && UiController::Instance()->SuperBombLastCount() > 0;
    // A bomb-swallowing barrel shields whatever lies behind it in its lane.
    std::array<float, 3> shieldAt{sight, sight, sight};
    for (engine::SceneObject* o : outlook.scene.FindAllWithTag(Tags::BombBlocker)) {
        float dz;
        int l;
        if (outlook.Ahead(*o, dz, l))
            shieldAt[static_cast<std::size_t>(l + 1)] =
                std::min(shieldAt[static_cast<std::size_t>(l + 1)], dz);
    }
    struct Obstacle {
        const char* tag;
        int hitPoints;
    };
    // The boss stands across every lane: no lane escapes it, so it is fought, not judged.
    for (const Obstacle kind :
         {Obstacle{Tags::Rock, GameConst::RockMaxHp}, Obstacle{Tags::SmallEnemy, GameConst::EnemyMaxHp[0]},
          Obstacle{Tags::MediumEnemy, GameConst::EnemyMaxHp[1]},
          Obstacle{Tags::BigEnemy, GameConst::EnemyMaxHp[2]}}) {
        for (engine::SceneObject* o : outlook.scene.FindAllWithTag(kind.tag)) {
            float dz;
            int l;
            if (!outlook.Ahead(*o, dz, l)) continue;
            // Another lane is judged as if the ship were already there (a change takes 0.3 s).
            const float moveTime =
                l == outlook.lane ? 0.0f : 0.3f * static_cast<float>(std::abs(l - outlook.lane));
            const float timeToReach = std::max(dz, 0.0f) / outlook.Closing(*o) - moveTime;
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
}

// Cannonballs cannot be broken, only dodged: each lane is judged by sailing there from where the
// ship is now (a change moves at the ship's side speed) and seeing whether, and how soon, a ball
// in flight would meet it on the way or once there.
void PlayBot::JudgeCannonballs(const Outlook& outlook, std::array<float, 3>& value) const {
    const PlayerController& player = outlook.player;
    const float shipX = player.playerLR ? player.playerLR->GetTransform().Position().x : LaneX(outlook.lane);
    std::vector<Ball> balls;
    for (const char* tag : {Tags::EnemyBomb, Tags::BossBomb})
        for (engine::SceneObject* o : outlook.scene.FindAllWithTag(tag)) {
            const glm::vec3 p = o->GetTransform().Position();
            if (p.z - outlook.shipZ < -1.0f || p.z - outlook.shipZ > ballSight) continue;
            const auto* body = o->GetComponent<engine::PhysicsBody>();
            balls.push_back({p.x, p.z - outlook.shipZ, body ? body->Velocity().z : 0.0f});
        }
    auto cost = [&](int target, float delay) {
        const auto meet = FirstBallContact(balls, shipX, LaneX(target), outlook.speed, delay);
        return meet ? 12.0f / (1.0f + *meet * 1.5f) : 0.0f;
    };
    // Staying keeps every later move open: nearly as safe as the best of them, but a move put
    // off is a move that can still go wrong, so a safe move now is better.
    float stayCost = cost(outlook.lane, 0.0f);
    for (int later = 1; later <= 4 && stayCost > 0.0f; ++later)
        for (int l = -1; l <= 1; ++l)
            stayCost = std::min(stayCost, cost(l, reactionTime * static_cast<float>(later)) + 2.0f);
    for (int l = -1; l <= 1; ++l)
        value[static_cast<std::size_t>(l + 1)] -= l == outlook.lane ? stayCost : cost(l, 0.0f);
}

void PlayBot::JudgePrizes(const Outlook& outlook, std::array<float, 3>& value) const {
    const int hp = GameData::PlayerHp();
    struct Prize {
        const char* tag;
        float worth;
    };
    for (const Prize prize :
         {Prize{Tags::Coin, 1.0f}, Prize{Tags::Heart, hp < GameConst::PlayerMaxHp ? 3.0f : 0.2f},
          Prize{Tags::SuperBombPack, outlook.bossBattle ? 8.0f : 2.0f}}) {
        for (engine::SceneObject* o : outlook.scene.FindAllWithTag(prize.tag)) {
            float dz;
            int l;
            if (outlook.Ahead(*o, dz, l))
                value[static_cast<std::size_t>(l + 1)] += prize.worth / (1.0f + dz * 0.2f);
        }
    }
}

// A barrel between the ship and the boss swallows every bomb fired down its lane.
void PlayBot::JudgeBossBarrels(const Outlook& outlook, std::array<float, 3>& value) const {
    for (engine::SceneObject* o : outlook.scene.FindAllWithTag(Tags::BombBlocker)) {
        const glm::vec3 p = o->GetTransform().Position();
        if (p.z > outlook.shipZ + 0.5f && p.z < outlook.player.BossPos())
            value[static_cast<std::size_t>(LaneOf(p.x) + 1)] -= 4.0f;
    }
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
        player->Ask(PlayInput::Action::Left);
        ++flicks;
    } else if (best > lane) {
        player->Ask(PlayInput::Action::Right);
        ++flicks;
    }

    // A wall (every lane blocked close ahead) or a boss to sink, and no super bombs in the air
    // yet.
    UiController* ui = UiController::Instance();
    const bool wall = std::all_of(value.begin(), value.end(), [](float v) { return v < -2.0f; });
    const bool boss = player->GetBossMode() == PlayerController::BossMode::Battle;
    if ((wall || boss) && ui && ui->SuperBombLastCount() == 0 && GameData::SuperBombItemCount > 0)
        if (engine::SceneObject* button = ui->superBombButton.Get(); button && button->ActiveInHierarchy()) {
            player->Ask(PlayInput::Action::SuperBomb);
            ++presses;
        }
}

}  // namespace tovira
