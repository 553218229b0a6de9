/*
 * Checks that stage numbers map to boss indices in a repeating cycle that also holds for zero and
 * negative stages.
 */
#include "game/core/GameConst.h"

#include <gtest/gtest.h>

using tovira::GameConst;

TEST(GameConst, BossIdGoesRoundTheBossesFromStageOneAndNeverLeavesTheTables) {
    struct Case {
        int stage;
        int boss;
    };
    // Stage 0 steps back from stage 1 to boss 4. A bare C++ remainder would be negative there and
    // index outside the tables.
    const Case cases[] = {{1, 0}, {2, 1}, {5, 4}, {6, 0}, {11, 0}, {0, 4}, {-1, 3}, {-4, 0}};
    for (const Case& c : cases) EXPECT_EQ(GameConst::BossId(c.stage), c.boss) << "stage " << c.stage;
    for (int stage = -20; stage <= 20; ++stage) {
        const int boss = GameConst::BossId(stage);
        EXPECT_GE(boss, 0) << "stage " << stage;
        EXPECT_LT(boss, static_cast<int>(GameConst::BossMaxHp.size())) << "stage " << stage;
    }
}
