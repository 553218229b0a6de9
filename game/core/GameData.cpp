/*
 * Puts the static values shared by the screens back to what their declarations in the header start
 * with. The same numbers stand in both places, so a changed default has to be changed in both.
 */
#include "game/core/GameData.h"

namespace tovira {

void GameData::Reset() {
    coin = 0;
    playerHp = 0;
    playerBombInterval = 0.0f;
    playerHeartCount = 0;
    EnemyItemCount = {2, 4, 8};
    EnemyBombInterval = {5.0f, 5.0f, 5.0f, 1.0f};
    RockItemCount = 1;
    RandomSeed = 1;
    FixedPlayRandomSeed.reset();
    PlayRandomSeed = 0;
    PlayerMaxSpeed = 2.0f;
    EnemyMaxSpeed = 2.0f;
    BossBattlePlayerMaxSpeed = 2.0f;
    BossMaxSpeed = 0.0f;
    BombSpeed = 100.0f;
    SuperBombItemCount = 0;
    HeartItemCount = 0;
    InvincibleTime = 3.0f;
    BarrierTime = 10.0f;
    EnemyRockAttack = true;
    Language = engine::SystemLanguage::Unknown;
    InterstitialCount = 0;
    IsRewardAdOff = false;
}

}  // namespace tovira
