#pragma once

#include <array>
#include <string>

namespace tovira {

/// The fixed numbers that make up the rules of a play.
struct GameConst {
    /// The privacy-policy page on `host` (the texts' row "privacy_policy_host"): the path is
    /// fixed, a trailing slash of the host is dropped.
    static std::string URL_Velst_PrivacyPolicy(std::string host);
    static constexpr const char* PrivacyPolicyPath = "/privacy-policy";

    static constexpr float RouteXPitch = 1.2f;
    static constexpr float RouteZBlur = 3.0f;
    static constexpr float ObjectCreateGap = 1.5f;
    static constexpr float ObjectCreateGapRate = 0.005f;
    static constexpr float CreateLength = 40.0f;
    static constexpr float InvincibleBlinkSpeed = 0.08f;
    static constexpr int ContinueMaxCount = 1;
    static constexpr const char* NoName = "User";
    static constexpr int PlayerMaxHp = 5;
    static constexpr int RockMaxHp = 5;
    static inline const std::array<int, 3> EnemyMaxHp{5, 10, 15};
    static inline const std::array<int, 3> EnemyScore{5, 10, 15};
    static constexpr int RockScore = 1;
    static constexpr int BossCount = 5;
    /// The boss of a stage, an index into the boss tables: stage 1 has boss 0 and the bosses
    /// come round again every `BossCount` stages. Stage 0 (before the first stage message)
    /// and below wrap the same way instead of giving a negative index.
    static constexpr int BossId(int stageId) { return ((stageId - 1) % BossCount + BossCount) % BossCount; }
    // Three tables with the same numbers today; each is tuned on its own.
    static inline const std::array<int, 5> BossCoinCount{30, 35, 40, 45, 50};
    static inline const std::array<int, 5> BossMaxHp{30, 35, 40, 45, 50};
    static inline const std::array<int, 5> BossScore{30, 35, 40, 45, 50};
    static inline const std::array<float, 5> BossItemScale{0.8f, 0.85f, 0.9f, 0.95f, 1.0f};
    static constexpr int UserShipMax = 6;
    static constexpr float PlayerMoveSideSpeed = 4.0f;
    static constexpr float PlayerSuperBombInterval = 0.25f;
    static constexpr int SuperBombCount = 40;
    /// Enemy types 0, 1, 2 and the boss (index 3).
    static inline const std::array<int, 4> EnemyDamage{1, 1, 1, 99};
    static constexpr int RockDamage = 1;
    static constexpr int BombDamage = 1;
    static constexpr int SuperBomb1ItemCount = 20;
};

}  // namespace tovira
