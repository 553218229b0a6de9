#pragma once

#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/presentation/ColorTarget.h"
#include "game/presentation/TweenOptions.h"

namespace tovira {

/// Changes the colour of its object's image, text, or material and sprite renderer. Starts by
/// itself on activation with `playOnAwake`, or on `Run` (the score flashes with it).
class TweenColor : public engine::Component, public TweenOptions {
public:
    engine::Color from = engine::colors::White;
    engine::Color to = engine::colors::Black;
    float time = 1.0f;
    /// Use the targets set below as they are, instead of looking for them on the object.
    bool useTargetData = false;
    engine::Ref<engine::Image> targetImage;
    engine::Ref<engine::Text> targetText;
    std::shared_ptr<engine::Material> targetMaterial;
    engine::Ref<engine::SpriteRenderer> targetSpriteRenderer;
    /// Disable this component on completion, so that enabling it again replays the tween.
    bool completeDisable = false;

    bool IsBusy() const { return isBusy; }
    void SetIsBusy(bool busy) { isBusy = busy; }

    /// Tweens from `from` to `to` over `time` (negative: the component's own time) after
    /// `firstDelay`, the tween itself waiting `delay`.
    void Run(const engine::Color& from, const engine::Color& to, float time, float delay, float firstDelay);
    /// As above, from the component's own `from` to its own `to`.
    void Run(float time, float delay, float firstDelay);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    ColorTarget Target() const;
    bool HasTarget() const;
    engine::Routine RunRoutine(engine::Color fromColor, engine::Color toColor, float seconds,
                               float tweenDelay, float startDelay);
    void SetValue(const engine::Color& c);
    void OnComplete();

    bool isBusy = false;
};

}  // namespace tovira
