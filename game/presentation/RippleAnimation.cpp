#include "game/presentation/RippleAnimation.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenSystem.h"

namespace tovira {

using engine::TweenSettings;

void RippleAnimation::OnEnable() {
    if (isBusy) return;  // a ripple in progress goes on
    cv = Owner().GetComponent<engine::CanvasGroup>();
    image = Owner().GetComponent<engine::Image>();
    text = Owner().GetComponent<engine::Text>();
    material = nullptr;
    spriteRenderer = nullptr;
    if (auto* renderer = Owner().GetComponent<engine::MeshRenderer>()) material = renderer->material;
    if (!material) spriteRenderer = Owner().GetComponent<engine::SpriteRenderer>();
    if (playOnAwake) Run(time, delay, firstDelay);
}

bool RippleAnimation::HasTarget() const { return cv || image || text || material || spriteRenderer; }

void RippleAnimation::Run(float seconds, float tweenDelay, float startDelay) {
    if (!HasTarget()) return;
    StartRoutine(RunRoutine(seconds, tweenDelay, startDelay));
}

engine::Routine RippleAnimation::RunRoutine(float seconds, float tweenDelay, float startDelay) {
    if (seconds < 0.0f) seconds = time;
    isBusy = true;
    if (!cv) {
        // Later targets win, as the colour the ripple keeps is the one last looked at.
        if (image) color = image->color;
        if (text) color = text->color;
        if (material) color = material->color;
        if (spriteRenderer) color = spriteRenderer->color;
    }
    SetValue(0.0f);
    if (startDelay > 0.0f) co_await engine::WaitSeconds(startDelay);

    TweenSettings settings{.time = seconds, .delay = tweenDelay > 0.0f ? tweenDelay : 0.0f, .ease = easeType};
    settings.listener = this;
    if (isLoop)
        settings.loop = loopPingPong ? TweenSettings::Loop::PingPong : TweenSettings::Loop::Restart;
    else
        settings.onComplete = [this] { OnComplete(); };
    engine::TweenSystem::Of(GetScene())
        .Value(
            Owner(), 0.0f, 1.0f, [this](float s) { SetValue(s); }, std::move(settings));
}

void RippleAnimation::SetValue(float step) {
    const float alpha = fromAlpha + (toAlpha - fromAlpha) * step;
    if (cv) {
        cv->alpha = alpha;
        return;
    }
    const engine::Color c{color.r, color.g, color.b, alpha};
    if (image) {
        image->color = c;
        return;
    }
    if (text) {
        text->color = c;
        return;
    }
    if (material) material->color = c;
    if (spriteRenderer) spriteRenderer->color = c;
    GetTransform().SetLocalScale(fromScale + (toScale - fromScale) * step);
}

void RippleAnimation::OnComplete() { StartRoutine(CompleteRoutine()); }

engine::Routine RippleAnimation::CompleteRoutine() {
    if (wait > 0.0f) co_await engine::WaitSeconds(wait);
    if (completeActoveOff) Owner().SetActive(false);
    if (completeDestroy) engine::Destroy(Owner());
    isBusy = false;
}

void RippleAnimation::OnDestroy() {
    engine::TweenSystem::Of(GetScene()).StopAll(Owner());
    engine::Destroy(Owner());
}

}  // namespace tovira
