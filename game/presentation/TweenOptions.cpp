/*
 * Translates the shared options into the settings of one engine tween, turning a negative delay
 * into 0.
 */
#include "game/presentation/TweenOptions.h"

#include <utility>

namespace tovira {

using engine::TweenSettings;

TweenSettings TweenOptions::Settings(float seconds, float tweenDelay, engine::Component& listener,
                                     std::function<void()> onComplete) const {
    TweenSettings settings{.time = seconds, .delay = tweenDelay > 0.0f ? tweenDelay : 0.0f, .ease = easeType};
    settings.listener = &listener;
    // A looping tween drops `onComplete`, so whatever a caller resets there, such as a busy flag,
    // stays as it was.
    if (isLoop)
        settings.loop = loopPingPong ? TweenSettings::Loop::PingPong : TweenSettings::Loop::Restart;
    else
        settings.onComplete = std::move(onComplete);
    return settings;
}

}  // namespace tovira
