/*
 * Paints one colour after another onto the object's targets: a run shows the start colour at once,
 * sits out the start delay, then gives the engine's tween system a callback that paints the
 * interpolated values. The busy flag goes up before that delay and the completion routine clears
 * it, so enabling again in mid-run restarts nothing. A looping run has no completion, so it stays
 * busy until `SetIsBusy` clears it.
 */
#include "game/presentation/TweenColor.h"

#include <tuple>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/presentation/TweenCompletion.h"

namespace tovira {

using engine::TweenSettings;

void TweenColor::OnEnable() {
    if (isBusy) return;  // a tween in progress goes on
    if (!useTargetData) {
        std::tie(targetImage, targetText, targetMaterial, targetSpriteRenderer) =
            ColorTarget::Find(Owner()).Parts();
    }
    if (playOnAwake) Run(time, delay, firstDelay);
}

ColorTarget TweenColor::Target() const {
    return {targetImage, targetText, targetMaterial, targetSpriteRenderer};
}

bool TweenColor::HasTarget() const { return Target().Any(); }

void TweenColor::Run(const engine::Color& fromColor, const engine::Color& toColor, float seconds,
                     float tweenDelay, float startDelay) {
    StartRoutine(RunRoutine(fromColor, toColor, seconds, tweenDelay, startDelay));
}

void TweenColor::Run(float seconds, float tweenDelay, float startDelay) {
    Run(from, to, seconds, tweenDelay, startDelay);
}

// The colours are taken by value because the coroutine outlives the call: references could dangle
// after the first `co_await`.
engine::Routine TweenColor::RunRoutine(engine::Color fromColor, engine::Color toColor, float seconds,
                                       float tweenDelay, float startDelay) {
    if (!HasTarget()) co_return;
    // Only a negative duration falls back to the component's own; 0 is kept as given.
    if (seconds < 0.0f) seconds = time;
    isBusy = true;
    SetValue(fromColor);
    if (startDelay > 0.0f) co_await engine::WaitSeconds(startDelay);

    TweenSettings settings = Settings(seconds, tweenDelay, *this, [this] { OnComplete(); });
    engine::TweenSystem::Of(GetScene())
        .Value(
            Owner(), fromColor, toColor, [this](const engine::Color& c) { SetValue(c); },
            std::move(settings));
}

void TweenColor::SetValue(const engine::Color& c) { Target().Paint(c); }

void TweenColor::OnComplete() { StartRoutine(TweenCompletion::Run(this, &isBusy)); }

// Stops the tweens of the whole object, not just this colour tween, and takes the object down with
// the component.
void TweenColor::OnDestroy() {
    engine::TweenSystem::Of(GetScene()).StopAll(Owner());
    engine::Destroy(Owner());
}

}  // namespace tovira
