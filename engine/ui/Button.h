#pragma once

#include "engine/scene/Event.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// A widget that raises `onClick` when pressed and released over it while interactable.
class Button : public Selectable {
public:
    Event<> onClick;

    /// As the event system does on a completed press.
    void Click() {
        if (IsInteractable()) onClick.Invoke();
    }
    void OnPointerUp(bool inside) override {
        if (inside) Click();
    }
};

}  // namespace engine
