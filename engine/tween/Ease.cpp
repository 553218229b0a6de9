/*
 * Turns a curve type and a progress into an eased fraction. Evaluate clamps the progress to 0…1
 * and hands it to Curve, which picks the formula; the helpers rely on that clamp and do not repeat
 * it for their whole range. Most in-out curves are two halves that meet at 0.5. The work is done
 * in double and narrowed to float once at the end, and no state is kept between calls.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double Pi = std::numbers::pi;
// Overshoot of the back curves (about 10 %) and its in-out variant.
constexpr double BackOvershoot = 1.70158;
constexpr double BackOvershootInOut = BackOvershoot * 1.525;

// Four parabolas of equal steepness, each shifted to its own lowest point. Since n is d squared,
// the first reaches 1 at t = 1/2.75; the later ones dip to 0.75, 0.9375 and 0.984375, and the last
// is back at 1 when t is 1.
double OutBounce(double t) {
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

double Power(double t, int n) {
    double r = 1.0;
    for (int i = 0; i < n; ++i) r *= t;
    return r;
}

double InPower(double t, int n) { return Power(t, n); }
double OutPower(double t, int n) { return 1.0 - Power(1.0 - t, n); }
double InOutPower(double t, int n) {
    // The factor 2^(n−1) makes the first half end at 0.5, where the second begins. For n = 2, t =
    // 0.25 gives 0.125 and t = 0.75 gives 0.875.
    return t < 0.5 ? std::pow(2.0, n - 1) * Power(t, n) : 1.0 - Power(-2.0 * t + 2.0, n) / 2.0;
}

// The exponential and elastic curves are exact at both ends, where 2^(±10) alone would miss
// by 0.1 %; these hold the ends and leave the middle to the curve.
template <class Middle>
double ExactEnds(double t, Middle middle) {
    if (t <= 0.0) return 0.0;
    if (t >= 1.0) return 1.0;
    return middle(t);
}

double InOutExpo(double t) {
    return ExactEnds(t, [](double u) {
        return u < 0.5 ? std::pow(2.0, 20.0 * u - 10.0) / 2.0 : (2.0 - std::pow(2.0, -20.0 * u + 10.0)) / 2.0;
    });
}

double InOutCirc(double t) {
    return t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                   : (std::sqrt(1.0 - (-2.0 * t + 2.0) * (-2.0 * t + 2.0)) + 1.0) / 2.0;
}

// A damped wobble that overshoots early and settles on 1.
double Spring(double t) {
    // Needs no held ends: at 0 the sine and the added t are both 0, at 1 the power term is 0 and
    // the last factor is 1. Past 1 the power would have a negative base and give NaN.
    return (std::sin(t * Pi * (0.2 + 2.5 * t * t * t)) * std::pow(1.0 - t, 2.2) + t) *
           (1.0 + 1.2 * (1.0 - t));
}

double InOutBounce(double t) {
    // Each half is a full bounce squeezed to half size, the first one played in reverse.
    return t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
}

// Below 0 until t reaches about 0.63 (1.70158 / 2.70158), which is the pull back before the move.
double InBack(double t) { return (BackOvershoot + 1.0) * t * t * t - BackOvershoot * t * t; }

double OutBack(double t) {
    const double u = t - 1.0;
    return 1.0 + (BackOvershoot + 1.0) * u * u * u + BackOvershoot * u * u;
}

double InOutBack(double t) {
    constexpr double c = BackOvershootInOut;
    // Doubling t lets each half run over a range of length 1; both halves give 0.5 at u = 1.
    const double u = 2.0 * t;
    return t < 0.5 ? (u * u * ((c + 1.0) * u - c)) / 2.0
                   : ((u - 2.0) * (u - 2.0) * ((c + 1.0) * (u - 2.0) + c) + 2.0) / 2.0;
}

double InElastic(double t) {
    return ExactEnds(t, [](double u) {
        // The wobble repeats every 0.3 of progress and grows towards the end, where the sine's
        // offset brings it to 1.
        return -std::pow(2.0, 10.0 * u - 10.0) * std::sin((10.0 * u - 10.75) * (2.0 * Pi / 3.0));
    });
}

double OutElastic(double t) {
    return ExactEnds(t, [](double u) {
        return std::pow(2.0, -10.0 * u) * std::sin((10.0 * u - 0.75) * (2.0 * Pi / 3.0)) + 1.0;
    });
}

double InOutElastic(double t) {
    return ExactEnds(t, [](double u) {
        // Stretches the wobble to a period of 0.225. At u = 0.5 the sine is −1, so both halves
        // give 0.5 there.
        constexpr double c = 2.0 * Pi / 4.5;
        return u < 0.5 ? -(std::pow(2.0, 20.0 * u - 10.0) * std::sin((20.0 * u - 11.125) * c)) / 2.0
                       : std::pow(2.0, -20.0 * u + 10.0) * std::sin((20.0 * u - 11.125) * c) / 2.0 + 1.0;
    });
}

// A decaying sine with a 0.3 period: a hit that shakes and comes to rest where it began.
double Punch(double t) {
    // The first swing is the largest, about 0.59 at t = 0.075, and the sign flips every 0.15.
    // Without the guard the curve would end slightly off 0.
    return (t <= 0.0 || t >= 1.0) ? 0.0 : std::pow(2.0, -10.0 * t) * std::sin(t * (2.0 * Pi) / 0.3);
}

double Curve(Ease::Type type, double t) {
    using Type = Ease::Type;
    switch (type) {
        case Type::Linear:
            return t;
        case Type::EaseInQuad:
            return InPower(t, 2);
        case Type::EaseOutQuad:
            return OutPower(t, 2);
        case Type::EaseInOutQuad:
            return InOutPower(t, 2);
        case Type::EaseInCubic:
            return InPower(t, 3);
        case Type::EaseOutCubic:
            return OutPower(t, 3);
        case Type::EaseInOutCubic:
            return InOutPower(t, 3);
        case Type::EaseInQuart:
            return InPower(t, 4);
        case Type::EaseOutQuart:
            return OutPower(t, 4);
        case Type::EaseInOutQuart:
            return InOutPower(t, 4);
        case Type::EaseInQuint:
            return InPower(t, 5);
        case Type::EaseOutQuint:
            return OutPower(t, 5);
        case Type::EaseInOutQuint:
            return InOutPower(t, 5);
        case Type::EaseInSine:
            return 1.0 - std::cos(t * Pi / 2.0);
        case Type::EaseOutSine:
            return std::sin(t * Pi / 2.0);
        case Type::EaseInOutSine:
            return -(std::cos(Pi * t) - 1.0) / 2.0;
        case Type::EaseInExpo:
            return ExactEnds(t, [](double u) { return std::pow(2.0, 10.0 * u - 10.0); });
        case Type::EaseOutExpo:
            return ExactEnds(t, [](double u) { return 1.0 - std::pow(2.0, -10.0 * u); });
        case Type::EaseInOutExpo:
            return InOutExpo(t);
        case Type::EaseInCirc:
            return 1.0 - std::sqrt(1.0 - t * t);
        case Type::EaseOutCirc:
            return std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
        case Type::EaseInOutCirc:
            return InOutCirc(t);
        case Type::Spring:
            return Spring(t);
        case Type::EaseInBounce:
            return 1.0 - OutBounce(1.0 - t);
        case Type::EaseOutBounce:
            return OutBounce(t);
        case Type::EaseInOutBounce:
            return InOutBounce(t);
        case Type::EaseInBack:
            return InBack(t);
        case Type::EaseOutBack:
            return OutBack(t);
        case Type::EaseInOutBack:
            return InOutBack(t);
        case Type::EaseInElastic:
            return InElastic(t);
        case Type::EaseOutElastic:
            return OutElastic(t);
        case Type::EaseInOutElastic:
            return InOutElastic(t);
        case Type::Punch:
            return Punch(t);
    }
    // Reached only by a value that is none of the enumerators; it then eases like Linear.
    return t;
}

}  // namespace

float Ease::Evaluate(Type type, float progress) {
    // The clamp comes before the curve because the circular ones would take the root of a negative
    // number outside 0…1.
    return static_cast<float>(Curve(type, std::clamp(static_cast<double>(progress), 0.0, 1.0)));
}

}  // namespace engine
