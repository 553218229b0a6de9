#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/app/SystemLanguage.h"

namespace tovira {

/// The values the screens hand to one another within one run. Nothing here is saved.
struct GameData {
    /// Coins won in the current play (or the last one, until the next starts).
    static int Coin() { return coin; }
    static void SetCoin(int value) { coin = value; }
    static int PlayerHp() { return playerHp; }
    static void SetPlayerHp(int value) { playerHp = value; }
    static float PlayerBombInterval() { return playerBombInterval; }
    static void SetPlayerBombInterval(float value) { playerBombInterval = value; }
    static int PlayerHeartCount() { return playerHeartCount; }
    static void SetPlayerHeartCount(int value) { playerHeartCount = value; }

    static inline std::array<int, 3> EnemyItemCount{2, 4, 8};
    /// Enemy types 0, 1, 2 and the boss (index 3).
    static inline std::array<float, 4> EnemyBombInterval{5.0f, 5.0f, 5.0f, 1.0f};
    static inline int RockItemCount = 1;
    static inline int RandomSeed = 1;
    /// The seed of the game's own random numbers for every play (`--seed`, a replay), or
    /// nothing for a fresh one each play.
    static inline std::optional<std::uint64_t> FixedPlayRandomSeed;
    /// The seed the current play's own random numbers started from.
    static inline std::uint64_t PlayRandomSeed = 0;
    static inline float PlayerMaxSpeed = 2.0f;
    static inline float EnemyMaxSpeed = 2.0f;
    static inline float BossBattlePlayerMaxSpeed = 2.0f;
    static inline float BossMaxSpeed = 0.0f;
    static inline float BombSpeed = 100.0f;
    static inline int SuperBombItemCount = 0;
    static inline int HeartItemCount = 0;
    static inline float InvincibleTime = 3.0f;
    /// Read only by the barrier pick-up, which no contact reaches.
    static inline float BarrierTime = 10.0f;
    static inline bool EnemyRockAttack = true;
    static inline engine::SystemLanguage Language = engine::SystemLanguage::Unknown;
    static inline int InterstitialCount = 0;
    static inline bool IsRewardAdOff = false;

    /// Every value back to its initial one, as at application start (tests, a new run).
    static void Reset();

private:
    static inline int coin = 0;
    static inline int playerHp = 0;
    static inline float playerBombInterval = 0.0f;
    static inline int playerHeartCount = 0;
};

}  // namespace tovira
