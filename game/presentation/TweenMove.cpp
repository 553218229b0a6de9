#include "game/presentation/TweenMove.h"

#include "engine/random/Random.h"
#include "engine/scene/Scene.h"
#include "engine/tween/TweenSystem.h"
#include "game/presentation/TweenCompletion.h"

namespace tovira {

using engine::TweenSettings;
using engine::TweenSystem;

void TweenMove::OnEnable() {
    isBusy = false;
    if (!playOnAwake) return;
    glm::vec3 start = from;
    if (auto* obj = fromObj.Get()) start = obj->GetTransform().LocalPosition();
    if (auto* obj = toObj.Get()) to = obj->GetTransform().LocalPosition();
    Run(start, to, time, delay);
}

void TweenMove::Run(const glm::vec3& start, const glm::vec3& end, float seconds, float tweenDelay) {
    float duration = customTime >= 0.0f ? customTime : (seconds >= 0.0f ? seconds : time);
    // Drawn from the course's shared generator, so a seeded play repeats its timings.
    if (toTime != 0.0f) duration = engine::Random::Range(duration, toTime);
    isBusy = true;
    GetTransform().SetLocalPosition(start);

    TweenSettings settings{
        .time = duration, .delay = tweenDelay != 0.0f ? tweenDelay : delay, .ease = easeType};
    settings.listener = this;
    if (isLoop) settings.loop = loopPingPong ? TweenSettings::Loop::PingPong : TweenSettings::Loop::Restart;
    settings.onComplete = [this] { OnComplete(); };
    TweenSystem::Of(GetScene())
        .MoveTo(Owner(), end, isLocal ? TweenSystem::Space::Local : TweenSystem::Space::World,
                std::move(settings));
}

void TweenMove::OnComplete() {
    StartRoutine(TweenCompletion::Run(this, &isBusy));
    // With no wait the routine has already deactivated or destroyed the object by now.
    // Copies: a callback may set the next callback.
    if (auto action = completeAction) action();
    if (auto action = completeActionInt) action(returnValue);
}

void TweenMove::OnDestroy() {
    TweenSystem::Of(GetScene()).StopAll(Owner());
    engine::Destroy(Owner());
}

}  // namespace tovira
