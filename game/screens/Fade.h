#pragma once

#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasGroup.h"

namespace tovira {

/// The full-screen cover behind which screens are switched. Runs on game time, so it stands
/// still while the game clock is stopped.
class Fade : public engine::Component {
public:
    using Action = std::function<void()>;

    /// The widgets that form the cover; its opacity runs from 0 (clear) to 1 (opaque).
    engine::Ref<engine::CanvasGroup> coverGroup;

    /// From `fromAlpha` to `toAlpha` in `time` seconds (1 when `time` ≤ 0), then `onEnd`.
    /// A fade in progress is replaced, its end action dropped.
    void Run(float fromAlpha, float toAlpha, Action onEnd, float time);
    /// The same from the cover's current opacity.
    void Run(float alpha, Action onEnd, float time);
    /// Sets the opacity and shows or hides the cover object, without a fade.
    void Init(float alpha, bool enable);
    bool isBusy() const { return endTime != 0.0; }
    /// Sets the opacity and ends the fade in progress without its end action.
    void Stop(float alpha);

    float FadeAlpha() const { return fadeAlpha; }

protected:
    void OnUpdate() override;

private:
    void SetCoverAlpha(float alpha);
    void Start(float to, Action onEnd, float time);

    float toAlpha = 0.0f;
    float fadeAlpha = 0.0f;
    float oneAlpha = 0.0f;
    // Game time reaches past what a float holds to the frame over a long run.
    double endTime = 0.0;
    Action OnEnd;
};

}  // namespace tovira
