#include "engine/render/DynamicResolution.h"

#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

DynamicResolution::Settings Small() {
    DynamicResolution::Settings s;
    s.budgetMs = 8.0;
    s.minScale = 0.5f;
    s.step = 0.25f;
    s.stretch = 10;
    return s;
}

// Feeds `stretches` stretches of frames that take `ms` each; the scale after each stretch.
std::vector<float> Feed(DynamicResolution& r, double ms, int stretches) {
    std::vector<float> after;
    for (int s = 0; s < stretches; ++s) {
        for (int i = 0; i < 10; ++i) r.Frame(ms);
        after.push_back(r.Scale());
    }
    return after;
}

TEST(DynamicResolution, StepsDownWhileTheBudgetIsMissedAndStopsAtTheLeast) {
    DynamicResolution r(Small());
    EXPECT_EQ(r.Scale(), 1.0f);
    EXPECT_EQ(Feed(r, 12.0, 3), (std::vector<float>{0.75f, 0.5f, 0.5f}));
}

TEST(DynamicResolution, StepsUpOnlyWhenTheLargerPictureWouldStillFit) {
    DynamicResolution r(Small());
    Feed(r, 12.0, 2);  // down to 0.5
    // From 0.5, 0.75 costs (0.75 / 0.5)² = 2.25 times as much: 3 ms would become 6.75, over
    // 80 % of the budget; 2 ms becomes 4.5. From 0.75, 1 costs 1.78 times as much: 4.5 ms
    // would become 8, 3 ms 5.3.
    EXPECT_EQ(Feed(r, 3.0, 2), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(Feed(r, 2.0, 1), (std::vector<float>{0.75f}));
    EXPECT_EQ(Feed(r, 4.5, 1), (std::vector<float>{0.75f}));
    EXPECT_EQ(Feed(r, 3.0, 1), (std::vector<float>{1.0f}));
}

TEST(DynamicResolution, AFewSlowFramesInAStretchChangeNothing) {
    DynamicResolution r(Small());
    for (int i = 0; i < 10; ++i) r.Frame(i == 3 ? 40.0 : 5.0);
    EXPECT_EQ(r.Scale(), 1.0f);
    for (int i = 0; i < 10; ++i) r.Frame(i < 2 ? 40.0 : 5.0);  // the slowest tenth and a bit
    EXPECT_EQ(r.Scale(), 0.75f);
}

TEST(DynamicResolution, NonsenseTimesAreIgnored) {
    DynamicResolution r(Small());
    for (double ms :
         {-1.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()})
        for (int i = 0; i < 20; ++i) r.Frame(ms);
    EXPECT_EQ(r.Scale(), 1.0f);
}

}  // namespace
}  // namespace engine
