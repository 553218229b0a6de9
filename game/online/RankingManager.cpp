#include "game/online/RankingManager.h"

#include "game/core/SaveData.h"

namespace tovira {

bool RankingManager::UpdateScore(int score) {
    if (score <= SaveData::HiScore()) return false;
    SaveData::SetHiScore(score);
    isNeedUpdate = true;
    scoreRankingCacheTime = 0.0;
    return true;
}

bool RankingManager::UpdateBoss(int boss) {
    if (boss <= SaveData::HiBoss()) return false;
    SaveData::SetHiBoss(boss);
    isNeedUpdate = true;
    bossRankingCacheTime = 0.0;
    return true;
}

void RankingManager::ResetState() {
    isNeedUpdate = false;
    scoreRankingCacheTime = 0.0;
    bossRankingCacheTime = 0.0;
}

}  // namespace tovira
