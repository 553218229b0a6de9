/*
 * Runs a scale tween through a short coroutine and shares its busy flag with the completion
 * routine, which clears it. The scale found on activation is kept as the one to return to when a
 * new start interrupts a busy tween.
 */
#include "game/presentation/TweenScale.h"

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenSystem.h"
#include "game/presentation/TweenCompletion.h"

namespace tovira {

using engine::TweenSettings;

void TweenScale::OnEnable() {
    if (useStartScale) GetTransform().SetLocalScale(glm::vec3(startScale));
    // Read after `startScale` is applied, so a reset returns to that scale when it is in use.
    firstScale = GetTransform().LocalScale();
    if (playOnAwake) StartTween(delay, nullptr);
}

void TweenScale::StartTween(float tweenDelay, std::function<void()> completeAction) {
    action = std::move(completeAction);
    if (isBusy) {
        engine::TweenSystem::Of(GetScene()).StopAll(Owner());
        GetTransform().SetLocalScale(firstScale);
    }
    isBusy = true;
    StartRoutine(TweenRoutine(tweenDelay));
}

engine::Routine TweenScale::TweenRoutine(float tweenDelay) {
    // The options read below, such as `time` and `scale`, can still be set in the frame of the
    // `StartTween` call; the tween's delay is already fixed by its argument.
    co_await engine::NextFrame();
    if (firstDelay > 0.0f) co_await engine::WaitSeconds(firstDelay);
    if (scale != 0.0f) {
        scaleX = scale;
        scaleY = scale;
        scaleZ = scale;
    }
    TweenSettings settings = Settings(time, tweenDelay, *this, [this] { OnComplete(); });
    engine::TweenSystem::Of(GetScene())
        .ScaleTo(Owner(), glm::vec3(scaleX, scaleY, scaleZ), std::move(settings));
}

void TweenScale::OnComplete() { StartRoutine(TweenCompletion::Run(this, &isBusy)); }

void TweenScale::OnDestroy() {
    engine::TweenSystem::Of(GetScene()).StopAll(Owner());
    engine::Destroy(Owner());
}

}  // namespace tovira
