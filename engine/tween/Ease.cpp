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
    return t < 0.5 ? std::pow(2.0, n - 1) * Power(t, n) : 1.0 - Power(-2.0 * t + 2.0, n) / 2.0;
}

}  // namespace

float Ease::Evaluate(Type type, float progress) {
    const double t = std::clamp(static_cast<double>(progress), 0.0, 1.0);
    double r = t;
    switch (type) {
        case Type::Linear:
            r = t;
            break;
        case Type::EaseInQuad:
            r = InPower(t, 2);
            break;
        case Type::EaseOutQuad:
            r = OutPower(t, 2);
            break;
        case Type::EaseInOutQuad:
            r = InOutPower(t, 2);
            break;
        case Type::EaseInCubic:
            r = InPower(t, 3);
            break;
        case Type::EaseOutCubic:
            r = OutPower(t, 3);
            break;
        case Type::EaseInOutCubic:
            r = InOutPower(t, 3);
            break;
        case Type::EaseInQuart:
            r = InPower(t, 4);
            break;
        case Type::EaseOutQuart:
            r = OutPower(t, 4);
            break;
        case Type::EaseInOutQuart:
            r = InOutPower(t, 4);
            break;
        case Type::EaseInQuint:
            r = InPower(t, 5);
            break;
        case Type::EaseOutQuint:
            r = OutPower(t, 5);
            break;
        case Type::EaseInOutQuint:
            r = InOutPower(t, 5);
            break;
        case Type::EaseInSine:
            r = 1.0 - std::cos(t * Pi / 2.0);
            break;
        case Type::EaseOutSine:
            r = std::sin(t * Pi / 2.0);
            break;
        case Type::EaseInOutSine:
            r = -(std::cos(Pi * t) - 1.0) / 2.0;
            break;
        // The exponential curves are exact at both ends, where 2^(±10) alone would miss by 0.1 %.
        case Type::EaseInExpo:
            r = t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
            break;
        case Type::EaseOutExpo:
            r = t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
            break;
        case Type::EaseInOutExpo:
            if (t <= 0.0)
                r = 0.0;
            else if (t >= 1.0)
                r = 1.0;
            else
                r = t < 0.5 ? std::pow(2.0, 20.0 * t - 10.0) / 2.0
                            : (2.0 - std::pow(2.0, -20.0 * t + 10.0)) / 2.0;
            break;
        case Type::EaseInCirc:
            r = 1.0 - std::sqrt(1.0 - t * t);
            break;
        case Type::EaseOutCirc:
            r = std::sqrt(1.0 - (t - 1.0) * (t - 1.0));
            break;
        case Type::EaseInOutCirc:
            r = t < 0.5 ? (1.0 - std::sqrt(1.0 - 4.0 * t * t)) / 2.0
                        : (std::sqrt(1.0 - (-2.0 * t + 2.0) * (-2.0 * t + 2.0)) + 1.0) / 2.0;
            break;
        case Type::Spring:
            // A damped wobble that overshoots early and settles on 1.
            r = (std::sin(t * Pi * (0.2 + 2.5 * t * t * t)) * std::pow(1.0 - t, 2.2) + t) *
                (1.0 + 1.2 * (1.0 - t));
            break;
        case Type::EaseInBounce:
            r = 1.0 - OutBounce(1.0 - t);
            break;
        case Type::EaseOutBounce:
            r = OutBounce(t);
            break;
        case Type::EaseInOutBounce:
            r = t < 0.5 ? (1.0 - OutBounce(1.0 - 2.0 * t)) / 2.0 : (1.0 + OutBounce(2.0 * t - 1.0)) / 2.0;
            break;
        case Type::EaseInBack:
            r = (BackOvershoot + 1.0) * t * t * t - BackOvershoot * t * t;
            break;
        case Type::EaseOutBack: {
            const double u = t - 1.0;
            r = 1.0 + (BackOvershoot + 1.0) * u * u * u + BackOvershoot * u * u;
            break;
        }
        case Type::EaseInOutBack: {
            constexpr double c = BackOvershootInOut;
            const double u = 2.0 * t;
            r = t < 0.5 ? (u * u * ((c + 1.0) * u - c)) / 2.0
                        : ((u - 2.0) * (u - 2.0) * ((c + 1.0) * (u - 2.0) + c) + 2.0) / 2.0;
            break;
        }
        case Type::EaseInElastic:
            if (t <= 0.0)
                r = 0.0;
            else if (t >= 1.0)
                r = 1.0;
            else
                r = -std::pow(2.0, 10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * (2.0 * Pi / 3.0));
            break;
        case Type::EaseOutElastic:
            if (t <= 0.0)
                r = 0.0;
            else if (t >= 1.0)
                r = 1.0;
            else
                r = std::pow(2.0, -10.0 * t) * std::sin((10.0 * t - 0.75) * (2.0 * Pi / 3.0)) + 1.0;
            break;
        case Type::EaseInOutElastic: {
            constexpr double c = 2.0 * Pi / 4.5;
            if (t <= 0.0)
                r = 0.0;
            else if (t >= 1.0)
                r = 1.0;
            else if (t < 0.5)
                r = -(std::pow(2.0, 20.0 * t - 10.0) * std::sin((20.0 * t - 11.125) * c)) / 2.0;
            else
                r = std::pow(2.0, -20.0 * t + 10.0) * std::sin((20.0 * t - 11.125) * c) / 2.0 + 1.0;
            break;
        }
        case Type::Punch:
            // A decaying sine with a 0.3 period: a hit that shakes and comes to rest where it began.
            r = (t <= 0.0 || t >= 1.0) ? 0.0 : std::pow(2.0, -10.0 * t) * std::sin(t * (2.0 * Pi) / 0.3);
            break;
    }
    return static_cast<float>(r);
}

}  // namespace engine
