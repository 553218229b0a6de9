#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

/// Base of the widgets a press acts on. The event system sends presses to the topmost
/// interactable one under the pointer.
class Selectable : public Component {
public:
    bool interactable = true;
    /// Whether a gamepad's focus may rest here. The play's own buttons (pause, super bomb)
    /// have their own pad buttons and stay out of the way of the d-pad's lanes.
    bool navigable = true;
    /// The graphic that is tinted while pressed or not interactable (may be empty).
    Ref<Graphic> targetGraphic;

    /// Interactable itself and under no canvas group that switches interaction off.
    bool IsInteractable() const;

    /// Called by the event system.
    virtual void OnPointerDown() {}
    virtual void OnPointerUp(bool inside) { (void)inside; }
    bool IsPressed() const { return pressed_; }

protected:
    friend class EventSystem;
    bool pressed_ = false;
};

}  // namespace engine
