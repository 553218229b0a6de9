#pragma once

namespace engine {

/// The ease curves of the tween library. Every curve maps progress t in [0, 1] to an eased
/// fraction that starts at 0 and ends at 1, except `Punch`, which shakes and settles back at
/// 0 (a tween eased with it swings around its start value with amplitude to − from).
/// Back, elastic and spring overshoot; bounce stays within [0, 1].
class Ease {
public:
    enum class Type {
        Linear,
        EaseInQuad,
        EaseOutQuad,
        EaseInOutQuad,
        EaseInCubic,
        EaseOutCubic,
        EaseInOutCubic,
        EaseInQuart,
        EaseOutQuart,
        EaseInOutQuart,
        EaseInQuint,
        EaseOutQuint,
        EaseInOutQuint,
        EaseInSine,
        EaseOutSine,
        EaseInOutSine,
        EaseInExpo,
        EaseOutExpo,
        EaseInOutExpo,
        EaseInCirc,
        EaseOutCirc,
        EaseInOutCirc,
        Spring,
        EaseInBounce,
        EaseOutBounce,
        EaseInOutBounce,
        EaseInBack,
        EaseOutBack,
        EaseInOutBack,
        EaseInElastic,
        EaseOutElastic,
        EaseInOutElastic,
        Punch,
    };

    /// The eased fraction at progress `t`; `t` is clamped to [0, 1].
    static float Evaluate(Type type, float t);
    /// `from` + (`to` − `from`) × Evaluate(type, t).
    static float Interpolate(Type type, float from, float to, float t) {
        return from + (to - from) * Evaluate(type, t);
    }
};

}  // namespace engine
