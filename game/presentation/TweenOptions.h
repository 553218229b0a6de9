#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/tween/Ease.h"
#include "engine/tween/TweenSettings.h"

namespace tovira {

/// The options every tween component of the family (`TweenAlpha`, `TweenColor`, `TweenScale`,
/// `RippleAnimation`) shares: how it starts, loops and eases, its delays, and what it does once
/// it has played (see `TweenCompletion`). Each tween keeps its own `time`, as their defaults
/// differ.
struct TweenOptions {
    bool playOnAwake = false;
    bool isLoop = false;
    bool loopPingPong = true;
    engine::Ease::Type easeType = engine::Ease::Type::Linear;
    float firstDelay = 0.0f;
    float delay = 0.0f;
    float wait = 0.0f;
    bool completeActiveOff = false;
    bool completeDestroy = false;

    /// The engine tween for one run of `seconds` that waits `tweenDelay` first (none when
    /// negative) and stops once `listener` is destroyed. A loop never ends; otherwise
    /// `onComplete` is called once, at the end.
    engine::TweenSettings Settings(float seconds, float tweenDelay, engine::Component& listener,
                                   std::function<void()> onComplete) const;
};

}  // namespace tovira
