#pragma once

#include <functional>

#include <glm/vec3.hpp>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/presentation/TweenOptions.h"

namespace tovira {

/// Scales its object to (`scaleX`, `scaleY`, `scaleZ`) in local space. Starts by itself on
/// activation with `playOnAwake`, or on `StartTween`.
class TweenScale : public engine::Component, public TweenOptions {
public:
    float time = 0.0f;
    /// Set the local scale to `startScale` on all axes at every activation.
    bool useStartScale = false;
    float startScale = 0.0f;
    /// When not 0, the target scale on all three axes (copied into `scaleX`, `scaleY`, `scaleZ`).
    float scale = 0.0f;
    float scaleX = 0.0f;
    float scaleY = 0.0f;
    float scaleZ = 0.0f;

    // Run time.
    glm::vec3 firstScale{1.0f};
    bool isBusy = false;

    /// Starts the scale tween one frame from now, after `firstDelay`, the tween itself waiting
    /// `delay`. A tween still running is reset first: the object's tweens stop and its scale
    /// returns to `firstScale`. `action` is kept but never called.
    void StartTween(float delay, std::function<void()> action);

protected:
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine TweenRoutine(float tweenDelay);
    void OnComplete();

    std::function<void()> action;
};

}  // namespace tovira
