#include "game/screens/Fade.h"

#include <utility>

#include "engine/scene/SceneObject.h"
#include "engine/time/Time.h"

namespace tovira {

void Fade::Run(float fromAlpha, float to, Action onEnd, float time) {
    fadeAlpha = fromAlpha;
    SetCoverAlpha(fromAlpha);
    Start(to, std::move(onEnd), time);
}

void Fade::Run(float alpha, Action onEnd, float time) {
    if (engine::CanvasGroup* cover = coverGroup.Get()) fadeAlpha = cover->alpha;
    Start(alpha, std::move(onEnd), time);
}

void Fade::Start(float to, Action onEnd, float time) {
    toAlpha = to;
    if (time <= 0.0f) time = 1.0f;
    oneAlpha = (toAlpha - fadeAlpha) / time;
    OnEnd = std::move(onEnd);
    endTime = engine::Time::GameTime() + time;
}

void Fade::Init(float alpha, bool enable) {
    fadeAlpha = alpha;
    SetCoverAlpha(alpha);
    if (engine::CanvasGroup* cover = coverGroup.Get()) cover->Owner().SetActive(enable);
}

void Fade::Stop(float alpha) {
    fadeAlpha = alpha;
    SetCoverAlpha(alpha);
    endTime = 0.0;
    OnEnd = nullptr;
}

void Fade::OnUpdate() {
    if (endTime == 0.0) return;
    fadeAlpha += engine::Time::FrameTime() * oneAlpha;
    if (engine::Time::GameTime() >= endTime) {
        endTime = 0.0;
        fadeAlpha = toAlpha;
        // The end action may start the next fade and so replace OnEnd while it runs.
        Action onEnd = std::move(OnEnd);
        OnEnd = nullptr;
        if (onEnd) onEnd();
    }
    // After the end action, so a fade it starts shows its first opacity in this frame.
    SetCoverAlpha(fadeAlpha);
}

void Fade::SetCoverAlpha(float alpha) {
    engine::CanvasGroup* cover = coverGroup.Get();
    if (!cover) return;
    cover->alpha = alpha;
    // A clear cover at rest lets presses through; while it shows or moves it takes them, so
    // that nothing is pressed twice during a switch.
    cover->blocksRaycasts = alpha > 0.0f || endTime != 0.0;
}

}  // namespace tovira
