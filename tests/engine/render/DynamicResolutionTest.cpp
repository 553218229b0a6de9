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
    s.settle = 0;
    return s;
}

// Feeds `frames` frames, each taking what `machine` says at the scale of the moment; the
// scales the frames were drawn at.
template <typename Machine>
std::vector<float> Play(DynamicResolution& r, int frames, Machine machine) {
    std::vector<float> scales;
    for (int i = 0; i < frames; ++i) {
        scales.push_back(r.Scale());
        r.Frame(machine(r.Scale()));
    }
    return scales;
}

// A frame's cost growing with the world's pixels, plus what does not (the interface).
auto Pixels(double full, double fixed = 0.0) {
    return [=](float scale) { return full * scale * scale + fixed; };
}

TEST(DynamicResolution, StepsDownAsFarAsNeededOnceAStretchHasMissed) {
    struct Case {
        double fullMs;
        std::vector<float> scales;  // of the first frames
    };
    // A stretch of 10 may have one frame over the budget: the second slow one decides.
    for (const Case& c : {
             Case{16.0, {1.0f, 1.0f, 0.5f, 0.5f, 0.5f}},     // 16 ms fits at 0.71: 0.5
             Case{10.0, {1.0f, 1.0f, 0.75f, 0.75f, 0.75f}},  // 10 ms fits at 0.89: 0.75
             Case{40.0, {1.0f, 1.0f, 0.5f, 0.5f, 0.5f}},     // the least, though over
             Case{7.0, {1.0f, 1.0f, 1.0f, 1.0f, 1.0f}},      // within the budget
         }) {
        SCOPED_TRACE(c.fullMs);
        DynamicResolution r(Small());
        EXPECT_EQ(Play(r, 5, Pixels(c.fullMs)), c.scales);
        EXPECT_EQ(Play(r, 100, Pixels(c.fullMs)).back(), c.scales.back());
    }
}

TEST(DynamicResolution, StepsUpOnlyWhenTheLargerPictureWouldStillFit) {
    DynamicResolution r(Small());
    Play(r, 2, Pixels(16.0));  // down to 0.5
    ASSERT_EQ(r.Scale(), 0.5f);
    auto Stretches = [&](double ms, int n) {
        std::vector<float> after;
        for (int s = 0; s < n; ++s) {
            for (int i = 0; i < 10; ++i) r.Frame(ms);
            after.push_back(r.Scale());
        }
        return after;
    };
    // From 0.5, 0.75 costs (0.75 / 0.5)² = 2.25 times as much: 3 ms would become 6.75, over
    // 80 % of the budget; 2 ms becomes 4.5. From 0.75, 1 costs 1.78 times as much: 4.5 ms
    // would become 8, 3 ms 5.3.
    EXPECT_EQ(Stretches(3.0, 2), (std::vector<float>{0.5f, 0.5f}));
    EXPECT_EQ(Stretches(2.0, 1), (std::vector<float>{0.75f}));
    EXPECT_EQ(Stretches(4.5, 1), (std::vector<float>{0.75f}));
    EXPECT_EQ(Stretches(3.0, 1), (std::vector<float>{1.0f}));
}

TEST(DynamicResolution, TakesBackAStepThatMadeFramesSlowerAndHoldsOffTryingAgain) {
    DynamicResolution::Settings s = Small();
    s.hold = 14;
    DynamicResolution r(s);
    // Scaling up costs more than the pixels save: 10 ms at 1, 12 below.
    const std::vector<float> scales = Play(r, 37, [](float scale) { return scale < 1.0f ? 12.0 : 10.0; });
    // Down after two slow frames (a stretch that has missed is judged at once); a step further
    // after a whole stretch, back after another; then a whole stretch at 1 and the rest of the
    // 14 frames held (judged early, two at a time, as all miss) before the next try.
    std::vector<float> expected(2, 1.0f);
    expected.insert(expected.end(), 10, 0.75f);
    expected.insert(expected.end(), 10, 0.5f);
    expected.insert(expected.end(), 14, 1.0f);
    expected.push_back(0.75f);
    EXPECT_EQ(scales, expected);
    // A small step that costs more than it saves, where a larger one pays, ends at the larger.
    // (10 ms at 1, 12 at 0.75, 4 at 0.5.)
    DynamicResolution larger(s);
    const auto uneven = [](float scale) { return scale == 1.0f ? 10.0 : scale == 0.75f ? 12.0 : 4.0; };
    EXPECT_EQ(Play(larger, 100, uneven).back(), 0.5f);
    // A step that changes little is kept, as is one that pays, though its first frames pay
    // for the new picture.
    DynamicResolution same(s);
    EXPECT_EQ(Play(same, 100, [](float) { return 10.0; }).back(), 0.5f);
    s.settle = 2;
    DynamicResolution paid(s);
    float last = 1.0f;
    int sinceChange = 0;
    const std::vector<float> kept = Play(paid, 100, [&](float scale) {
        sinceChange = scale == last ? sinceChange + 1 : 0;
        last = scale;
        return sinceChange < 2 ? 30.0 : 6.0 * scale * scale + 4.0;
    });
    EXPECT_EQ(kept.back(), 0.75f);
    // The scene grows heavier while the step is tried (9 ms at 1, then 17 ms at 1, 14.9 at
    // 0.75 and 10.5 at 0.5): the step is taken back, but the whole stretch at 1 that follows
    // is slower still, and the scale returns to the least tried.
    DynamicResolution heavier(Small());
    int frame = 0;
    const std::vector<float> retried = Play(heavier, 33, [&](float scale) {
        return frame++ < 2 ? 9.0 : scale < 1.0f ? 14.0 * scale * scale + 7.0 : 17.0;
    });
    expected.assign(2, 1.0f);
    expected.insert(expected.end(), 10, 0.75f);
    expected.insert(expected.end(), 10, 0.5f);
    expected.insert(expected.end(), 10, 1.0f);
    expected.push_back(0.5f);
    EXPECT_EQ(retried, expected);
}

TEST(DynamicResolution, AStepThatKeepsLosingIsTriedLessOftenThenNoMore) {
    DynamicResolution::Settings s = Small();
    s.hold = 14;
    s.tries = 3;
    DynamicResolution r(s);
    // Scaling up always costs more than the pixels save: 10 ms at 1, 12 below.
    const std::vector<float> scales = Play(r, 3000, [](float scale) { return scale < 1.0f ? 12.0 : 10.0; });
    // The frames at 1 between one trial and the next: the hold, doubled after each loss.
    std::vector<int> gaps;
    int atFull = 0;
    for (std::size_t i = 1; i < scales.size(); ++i) {
        if (scales[i] == 1.0f) ++atFull;
        if (scales[i] < 1.0f && scales[i - 1] == 1.0f) {
            gaps.push_back(atFull);
            atFull = 0;
        }
    }
    // The first try after two slow frames; after that a whole stretch at 1 and the held frames.
    EXPECT_EQ(gaps, (std::vector<int>{1, 14, 28}));
    EXPECT_EQ(scales.back(), 1.0f);
}

TEST(DynamicResolution, AFewSlowFramesInAStretchChangeNothing) {
    DynamicResolution r(Small());
    for (int i = 0; i < 10; ++i) r.Frame(i == 3 ? 40.0 : 5.0);
    EXPECT_EQ(r.Scale(), 1.0f);
    for (int i = 0; i < 10; ++i) r.Frame(i < 2 ? 40.0 : 5.0);  // the slowest tenth and a bit
    EXPECT_EQ(r.Scale(), 0.5f);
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
