/*
 * Checks the easing curves by their numbers. A table gives one or more known points for each
 * curve, and every row runs as a test of its own. Further tests cover what the points cannot show:
 * the values at both ends, progress outside 0 to 1, and the scaling of a curve between two given
 * values.
 */
#include "engine/tween/Ease.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using engine::Ease;
using Type = engine::Ease::Type;

namespace {

struct EaseCase {
    Type type;
    float t;
    float expected;
    // Ends up in the test's name, so it must be unique in the table and hold only letters, digits
    // and underscores.
    const char* name;
};

// Values of the standard formulas, worked out by hand or from their closed forms.
const std::vector<EaseCase> kKnownValues = {
    {Type::Linear, 0.3f, 0.3f, "Linear"},
    {Type::EaseInQuad, 0.5f, 0.25f, "InQuad"},
    {Type::EaseOutQuad, 0.5f, 0.75f, "OutQuad"},
    {Type::EaseInOutQuad, 0.25f, 0.125f, "InOutQuadFirstHalf"},
    {Type::EaseInOutQuad, 0.75f, 0.875f, "InOutQuadSecondHalf"},
    {Type::EaseInCubic, 0.5f, 0.125f, "InCubic"},
    {Type::EaseOutCubic, 0.5f, 0.875f, "OutCubic"},
    {Type::EaseInOutCubic, 0.25f, 0.0625f, "InOutCubic"},
    {Type::EaseInQuart, 0.5f, 0.0625f, "InQuart"},
    {Type::EaseOutQuart, 0.5f, 0.9375f, "OutQuart"},
    {Type::EaseInOutQuart, 0.25f, 0.03125f, "InOutQuart"},
    {Type::EaseInQuint, 0.5f, 0.03125f, "InQuint"},
    {Type::EaseOutQuint, 0.5f, 0.96875f, "OutQuint"},
    {Type::EaseInOutQuint, 0.25f, 0.015625f, "InOutQuint"},
    {Type::EaseInSine, 0.5f, 0.29289322f, "InSine"},
    {Type::EaseOutSine, 0.5f, 0.70710678f, "OutSine"},
    {Type::EaseInOutSine, 0.25f, 0.14644661f, "InOutSine"},
    {Type::EaseInExpo, 0.5f, 0.03125f, "InExpo"},
    {Type::EaseOutExpo, 0.5f, 0.96875f, "OutExpo"},
    {Type::EaseInOutExpo, 0.25f, 0.015625f, "InOutExpoFirstHalf"},
    {Type::EaseInOutExpo, 0.75f, 0.984375f, "InOutExpoSecondHalf"},
    {Type::EaseInCirc, 0.5f, 0.13397460f, "InCirc"},
    {Type::EaseOutCirc, 0.5f, 0.86602540f, "OutCirc"},
    {Type::EaseInOutCirc, 0.25f, 0.06698730f, "InOutCircFirstHalf"},
    {Type::EaseInOutCirc, 0.75f, 0.93301270f, "InOutCircSecondHalf"},
    {Type::Spring, 0.25f, 0.66333671f, "SpringQuarter"},
    {Type::Spring, 0.5f, 1.05101580f, "SpringOvershootsAtHalf"},
    {Type::EaseOutBounce, 0.2f, 0.3025f, "OutBounceFirstArc"},
    {Type::EaseOutBounce, 0.5f, 0.765625f, "OutBounceSecondArc"},
    {Type::EaseOutBounce, 0.9f, 0.988125f, "OutBounceThirdArc"},
    {Type::EaseInBounce, 0.5f, 0.234375f, "InBounce"},
    {Type::EaseInOutBounce, 0.25f, 0.1171875f, "InOutBounceFirstHalf"},
    {Type::EaseInOutBounce, 0.75f, 0.8828125f, "InOutBounceSecondHalf"},
    {Type::EaseInBack, 0.5f, -0.0876975f, "InBackDipsBelowZero"},
    {Type::EaseOutBack, 0.5f, 1.0876975f, "OutBackOvershoots"},
    {Type::EaseInOutBack, 0.25f, -0.09968184f, "InOutBack"},
    {Type::EaseInElastic, 0.5f, -0.015625f, "InElastic"},
    {Type::EaseOutElastic, 0.5f, 1.015625f, "OutElastic"},
    {Type::EaseInOutElastic, 0.25f, 0.01196944f, "InOutElastic"},
    {Type::Punch, 0.075f, 0.59460356f, "PunchFirstPeak"},
    {Type::Punch, 0.5f, -0.02706329f, "PunchDecays"},
};

class EaseKnownValues : public ::testing::TestWithParam<EaseCase> {};

}  // namespace

TEST_P(EaseKnownValues, MatchTheStandardFormula) {
    const EaseCase& c = GetParam();
    // The tolerance leaves room for float rounding in the powers and sines, yet is far smaller
    // than the gap between neighbouring curves.
    EXPECT_NEAR(Ease::Evaluate(c.type, c.t), c.expected, 2e-6f);
}

INSTANTIATE_TEST_SUITE_P(Ease, EaseKnownValues, ::testing::ValuesIn(kKnownValues),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(Ease, EveryCurveButPunchRunsFromZeroToOne) {
    // Relies on the enum running without gaps from Linear to Punch. A curve placed outside that
    // range would not be visited.
    for (int i = static_cast<int>(Type::Linear); i <= static_cast<int>(Type::Punch); ++i) {
        const auto type = static_cast<Type>(i);
        SCOPED_TRACE(i);
        // The plain formula of InExpo gives 2^-10, about 0.001, at 0 and would fail here, so the
        // ends have to be exact.
        EXPECT_NEAR(Ease::Evaluate(type, 0.0f), 0.0f, 1e-6f);
        // Punch swings around its start and comes back to it, so it ends at 0.
        EXPECT_NEAR(Ease::Evaluate(type, 1.0f), type == Type::Punch ? 0.0f : 1.0f, 1e-6f);
    }
}

TEST(Ease, ProgressOutsideTheUnitRangeIsClamped) {
    // Without clamping, squaring -0.5 would give 0.25.
    EXPECT_FLOAT_EQ(Ease::Evaluate(Type::EaseInQuad, -0.5f), 0.0f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(Type::EaseOutBack, 1.5f), 1.0f);
    // Just above 1 the circle formula takes the root of a negative number, which is NaN, so a
    // small rounding excess in the progress would spoil the result.
    EXPECT_FALSE(std::isnan(Ease::Evaluate(Type::EaseInCirc, 1.0001f)));
}

TEST(Ease, InterpolateScalesTheCurveBetweenTheEnds) {
    // The curve gives 0.25 at half way, so the result is 2 + (6 - 2) * 0.25 = 3.
    EXPECT_FLOAT_EQ(Ease::Interpolate(Type::EaseInQuad, 2.0f, 6.0f, 0.5f), 3.0f);
    // The end may lie below the start: 1 + (0 - 1) * 0.25 = 0.75.
    EXPECT_FLOAT_EQ(Ease::Interpolate(Type::Linear, 1.0f, 0.0f, 0.25f), 0.75f);
}
