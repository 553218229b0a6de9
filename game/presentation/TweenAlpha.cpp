#include "game/presentation/TweenAlpha.h"

#include "engine/render/MeshRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenSystem.h"

namespace tovira {

using engine::TweenSettings;

void TweenAlpha::OnEnable() {
    if (isBusy) return;  // a fade in progress goes on
    cv = Owner().GetComponent<engine::CanvasGroup>();
    image = Owner().GetComponent<engine::Image>();
    text = Owner().GetComponent<engine::Text>();
    material = nullptr;
    spriteRenderer = nullptr;
    if (auto* renderer = Owner().GetComponent<engine::MeshRenderer>()) material = renderer->material;
    if (!material) spriteRenderer = Owner().GetComponent<engine::SpriteRenderer>();
    if (playOnAwake) Run(from, to, time, delay, firstDelay);
}

bool TweenAlpha::HasTarget() const { return cv || image || text || material || spriteRenderer; }

void TweenAlpha::Run(float fromAlpha, float toAlpha, float seconds, float tweenDelay, float startDelay) {
    if (!HasTarget()) return;
    StartRoutine(RunRoutine(fromAlpha, toAlpha, seconds, tweenDelay, startDelay));
}

engine::Routine TweenAlpha::RunRoutine(float fromAlpha, float toAlpha, float seconds, float tweenDelay,
                                       float startDelay) {
    if (fromAlpha < 0.0f) fromAlpha = from;
    if (toAlpha < 0.0f) toAlpha = to;
    if (seconds < 0.0f) seconds = time;
    isBusy = true;
    if (!cv) {
        // Later targets win, as the colour the fade keeps is the one last looked at.
        if (image) color = image->color;
        if (text) color = text->color;
        if (material) color = material->color;
        if (spriteRenderer) color = spriteRenderer->color;
    }
    SetValue(fromAlpha);
    if (startDelay > 0.0f) co_await engine::WaitSeconds(startDelay);

    TweenSettings settings{.time = seconds, .delay = tweenDelay > 0.0f ? tweenDelay : 0.0f, .ease = easeType};
    settings.listener = this;
    if (isLoop)
        settings.loop = loopPingPong ? TweenSettings::Loop::PingPong : TweenSettings::Loop::Restart;
    else
        settings.onComplete = [this] { OnComplete(); };
    engine::TweenSystem::Of(GetScene())
        .Value(
            Owner(), fromAlpha, toAlpha, [this](float a) { SetValue(a); }, std::move(settings));
}

void TweenAlpha::SetValue(float alpha) {
    if (cv) {
        cv->alpha = alpha;
        return;
    }
    const engine::Color c{color.r, color.g, color.b, alpha};
    if (image) {
        image->color = c;
    } else if (text) {
        text->color = c;
    } else {
        if (material) material->color = c;
        if (spriteRenderer) spriteRenderer->color = c;
    }
}

void TweenAlpha::OnComplete() { StartRoutine(CompleteRoutine()); }

engine::Routine TweenAlpha::CompleteRoutine() {
    if (wait > 0.0f) co_await engine::WaitSeconds(wait);
    if (completeActoveOff) Owner().SetActive(false);
    if (completeDestroy) engine::Destroy(Owner());
    isBusy = false;
}

void TweenAlpha::OnDestroy() {
    engine::TweenSystem::Of(GetScene()).StopAll(Owner());
    engine::Destroy(Owner());
}

}  // namespace tovira
