#include "game/online/RankingManager.h"

#include <gtest/gtest.h>

#include "engine/storage/PreferenceStore.h"
#include "game/core/SaveData.h"

using tovira::RankingManager;
using tovira::SaveData;

class RankingRecords : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Preferences::UseMemory();
        RankingManager::ResetState();
        RankingManager::scoreRankingCacheTime = 12.0;
        RankingManager::bossRankingCacheTime = 12.0;
    }
};

TEST_F(RankingRecords, OnlyAHigherScoreIsSavedAndMarkedForUpload) {
    SaveData::SetHiScore(50);
    EXPECT_FALSE(RankingManager::UpdateScore(50)) << "equal to the best is no record";
    EXPECT_FALSE(RankingManager::UpdateScore(10));
    EXPECT_FALSE(RankingManager::IsNeedUpdate());
    EXPECT_EQ(RankingManager::scoreRankingCacheTime, 12.0);
    EXPECT_TRUE(RankingManager::UpdateScore(51));
    EXPECT_EQ(SaveData::HiScore(), 51);
    EXPECT_TRUE(RankingManager::IsNeedUpdate());
    EXPECT_EQ(RankingManager::scoreRankingCacheTime, 0.0);
    EXPECT_EQ(RankingManager::bossRankingCacheTime, 12.0) << "the boss ranking stays cached";
}

TEST_F(RankingRecords, BossCountWorksTheSameWayOnItsOwnRecord) {
    EXPECT_TRUE(RankingManager::UpdateBoss(1));
    EXPECT_EQ(SaveData::HiBoss(), 1);
    EXPECT_EQ(SaveData::HiScore(), 0);
    EXPECT_EQ(RankingManager::bossRankingCacheTime, 0.0);
    EXPECT_FALSE(RankingManager::UpdateBoss(1));
}
