#include "engine/time/FrameTimes.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// 1 … 100 ms in a shuffled order: the nearest rank of share q is the ceil(q × 100)th.
FrameTimes OneToHundred() {
    FrameTimes t;
    for (int i = 0; i < 100; ++i) {
        const int ms = (i * 37) % 100 + 1;
        t.Add(ms, i / 60.0);
    }
    return t;
}

TEST(FrameTimes, PercentilesAreNearestRanks) {
    const FrameTimes t = OneToHundred();
    const struct {
        double share, expected;
    } cases[] = {{0.0, 1}, {0.01, 1}, {0.5, 50}, {0.505, 51}, {0.95, 95}, {0.99, 99}, {1.0, 100}, {2.0, 100}};
    for (const auto& c : cases) EXPECT_EQ(t.Percentile(c.share), c.expected) << "share " << c.share;
    EXPECT_EQ(t.Max(), 100);
}

TEST(FrameTimes, MaxAfterSkipsTheFramesBeforeTheMoment) {
    FrameTimes t;
    t.Add(250, 0.3);  // the first frame, with the shaders compiling
    t.Add(40, 0.99);
    t.Add(12, 1.0);
    t.Add(20, 2.5);
    EXPECT_EQ(t.MaxAfter(1.0), 20);
    EXPECT_EQ(t.MaxAfter(3.0), 0);
    EXPECT_EQ(t.Max(), 250);
}

TEST(FrameTimes, EmptyRunReportsZero) {
    const FrameTimes t;
    EXPECT_EQ(t.Percentile(0.99), 0);
    EXPECT_EQ(t.Max(), 0);
    EXPECT_EQ(t.Count(), 0u);
}

}  // namespace
}  // namespace engine
