#pragma once

#include <memory>

#include <glm/vec3.hpp>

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

/// Grows and fades its object at once, like a spreading ripple: one tween drives a step from
/// 0 to 1 that sets the alpha between `fromAlpha` and `toAlpha` and, for objects drawn with a
/// material or a sprite, the local scale between `fromScale` and `toScale`. Canvas groups,
/// images and texts only fade.
class RippleAnimation : public engine::Component, public TweenOptions {
public:
    float fromAlpha = 0.0f;
    float toAlpha = 1.0f;
    glm::vec3 fromScale{1.0f};
    glm::vec3 toScale{1.0f};
    float time = 1.0f;

    // Run time: the colour when the animation started, and the targets found on the object.
    engine::Color color{1, 1, 1, 1};
    engine::Ref<engine::CanvasGroup> cv;
    engine::Ref<engine::Image> image;
    engine::Ref<engine::Text> text;
    std::shared_ptr<engine::Material> material;
    engine::Ref<engine::SpriteRenderer> spriteRenderer;

    bool IsBusy() const { return isBusy; }
    void SetIsBusy(bool busy) { isBusy = busy; }

    /// Runs one pass over `time` (negative: the component's own) after `firstDelay`, the
    /// tween itself waiting `delay`. Does nothing when the object carries nothing to animate.
    void Run(float time, float delay, float firstDelay);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    ColorTarget Target() const;
    bool HasTarget() const;
    engine::Routine RunRoutine(float seconds, float tweenDelay, float startDelay);
    void SetValue(float step);
    void OnComplete();

    bool isBusy = false;
};

}  // namespace tovira
