/*
 * Fades an object by one of two routes: a canvas group takes the alpha directly, otherwise
 * ColorTarget paints the stored colour with the new alpha. OnEnable finds the targets, which Run
 * needs, and may start a fade itself. RunRoutine applies the first alpha, waits, and gives the
 * TweenSystem a tween that calls SetValue; OnComplete then starts TweenCompletion with the address
 * of isBusy.
 */
#include "game/presentation/TweenAlpha.h"

#include <tuple>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/presentation/TweenCompletion.h"

namespace tovira {

using engine::TweenSettings;

void TweenAlpha::OnEnable() {
    if (isBusy) return;  // a fade in progress goes on
    cv = Owner().GetComponent<engine::CanvasGroup>();
    std::tie(image, text, material, spriteRenderer) = ColorTarget::Find(Owner()).Parts();
    if (playOnAwake) Run(from, to, time, delay, firstDelay);
}

ColorTarget TweenAlpha::Target() const { return {image, text, material, spriteRenderer}; }

bool TweenAlpha::HasTarget() const { return cv || Target().Any(); }

void TweenAlpha::Run(float fromAlpha, float toAlpha, float seconds, float tweenDelay, float startDelay) {
    if (!HasTarget()) return;
    StartRoutine(RunRoutine(fromAlpha, toAlpha, seconds, tweenDelay, startDelay));
}

engine::Routine TweenAlpha::RunRoutine(float fromAlpha, float toAlpha, float seconds, float tweenDelay,
                                       float startDelay) {
    // Negative arguments select the fields: Run(-1, 0, -1, 0, 0) fades from `from` to 0 over
    // `time`.
    if (fromAlpha < 0.0f) fromAlpha = from;
    if (toAlpha < 0.0f) toAlpha = to;
    if (seconds < 0.0f) seconds = time;
    isBusy = true;
    // Later targets win, as the colour the fade keeps is the one last looked at.
    if (!cv) color = Target().Current(color);
    // Set before the wait, so the object already has its starting alpha during the delay.
    SetValue(fromAlpha);
    if (startDelay > 0.0f) co_await engine::WaitSeconds(startDelay);

    TweenSettings settings = Settings(seconds, tweenDelay, *this, [this] { OnComplete(); });
    engine::TweenSystem::Of(GetScene())
        .Value(
            Owner(), fromAlpha, toAlpha, [this](float a) { SetValue(a); }, std::move(settings));
}

void TweenAlpha::SetValue(float alpha) {
    if (cv) {
        cv->alpha = alpha;
        return;
    }
    Target().Paint({color.r, color.g, color.b, alpha});
}

void TweenAlpha::OnComplete() { StartRoutine(TweenCompletion::Run(this, &isBusy)); }

void TweenAlpha::OnDestroy() {
    // The tween's callbacks capture `this`, so they must not outlive the component.
    engine::TweenSystem::Of(GetScene()).StopAll(Owner());
    engine::Destroy(Owner());
}

}  // namespace tovira
