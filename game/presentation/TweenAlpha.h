#pragma once

#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/presentation/ColorTarget.h"
#include "game/presentation/TweenOptions.h"

namespace tovira {

/// Fades its object: a canvas group's alpha, or the alpha of an image, a text, or a material
/// and sprite renderer, keeping their red, green and blue. Starts by itself on activation
/// with `playOnAwake`, or on `Run` (dialogs fade in and out with it).
class TweenAlpha : public engine::Component, public TweenOptions {
public:
    float from = 0.0f;
    float to = 1.0f;
    float time = 1.0f;

    // Run time: the colour when the fade started, and the targets found on the object.
    engine::Color color{1, 1, 1, 1};
    engine::Ref<engine::CanvasGroup> cv;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    std::shared_ptr<engine::Material> material;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    bool IsBusy() const { return isBusy; }
    void SetIsBusy(bool busy) { isBusy = busy; }

    /// Fades from `from` to `to` over `time` after `firstDelay`, the tween itself waiting
    /// `delay`; a negative `from`, `to` or `time` means the component's own value. Does
    /// nothing when the object carries nothing to fade.
    void Run(float from, float to, float time, float delay, float firstDelay);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    ColorTarget Target() const;
    bool HasTarget() const;
    engine::Routine RunRoutine(float fromAlpha, float toAlpha, float seconds, float tweenDelay,
                               float startDelay);
    void SetValue(float alpha);
    void OnComplete();

    bool isBusy = false;
};

}  // namespace tovira
