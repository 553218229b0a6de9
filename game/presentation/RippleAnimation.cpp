/*
 * Plays a ripple as a single tween whose step SetValue turns into alpha and scale. OnEnable
 * collects the targets, without which Run does nothing; RunRoutine then marks the component busy,
 * applies the starting look, waits and hands the tween to the scene's TweenSystem. At the end of
 * the tween, OnComplete starts the TweenCompletion routine with the address of isBusy.
 */
#include "game/presentation/RippleAnimation.h"

#include <tuple>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/presentation/TweenCompletion.h"

namespace tovira {

using engine::TweenSettings;

void RippleAnimation::OnEnable() {
    if (isBusy) return;  // a ripple in progress goes on
    cv = Owner().GetComponent<engine::CanvasGroup>();
    std::tie(image, text, material, spriteRenderer) = ColorTarget::Find(Owner()).Parts();
    if (playOnAwake) Run(time, delay, firstDelay);
}

ColorTarget RippleAnimation::Target() const { return {image, text, material, spriteRenderer}; }

bool RippleAnimation::HasTarget() const { return cv || Target().Any(); }

void RippleAnimation::Run(float seconds, float tweenDelay, float startDelay) {
    if (!HasTarget()) return;
    StartRoutine(RunRoutine(seconds, tweenDelay, startDelay));
}

engine::Routine RippleAnimation::RunRoutine(float seconds, float tweenDelay, float startDelay) {
    if (seconds < 0.0f) seconds = time;
    isBusy = true;
    // Later targets win, as the colour the ripple keeps is the one last looked at.
    if (!cv) color = Target().Current(color);
    // Applied before the wait, so the starting look already shows during the delay.
    SetValue(0.0f);
    if (startDelay > 0.0f) co_await engine::WaitSeconds(startDelay);

    TweenSettings settings = Settings(seconds, tweenDelay, *this, [this] { OnComplete(); });
    engine::TweenSystem::Of(GetScene())
        .Value(
            Owner(), 0.0f, 1.0f, [this](float s) { SetValue(s); }, std::move(settings));
}

void RippleAnimation::SetValue(float step) {
    // With fromAlpha 1 and toAlpha 0, a step of 0.25 gives alpha 0.75.
    const float alpha = fromAlpha + (toAlpha - fromAlpha) * step;
    if (cv) {
        cv->alpha = alpha;
        return;
    }
    Target().Paint({color.r, color.g, color.b, alpha});
    // Images and texts only fade.
    if (!image && !text) GetTransform().SetLocalScale(fromScale + (toScale - fromScale) * step);
}

void RippleAnimation::OnComplete() { StartRoutine(TweenCompletion::Run(this, &isBusy)); }

void RippleAnimation::OnDestroy() {
    // The tween's callbacks capture `this`, so they must not outlive the component.
    engine::TweenSystem::Of(GetScene()).StopAll(Owner());
    engine::Destroy(Owner());
}

}  // namespace tovira
