#include "game/online/RankingManager.h"

#include "game/core/SaveData.h"

namespace tovira {

bool RankingManager::UpdateScore(int score) {
    if (!SaveData::RaiseHiScore(score)) return false;
    isNeedUpdate = true;
    scoreRankingCacheTime = 0.0;
    return true;
}

bool RankingManager::UpdateBoss(int boss) {
    if (!SaveData::RaiseHiBoss(boss)) return false;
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
