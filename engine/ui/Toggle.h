#pragma once

#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"

namespace engine {

/// An on/off widget; its check mark graphic is shown while on.
class Toggle : public Selectable {
public:
    Event<bool> onValueChanged;
    Ref<Graphic> graphic;

    bool IsOn() const { return isOn_; }
    /// Changes the state; raises `onValueChanged` only when it changed and `notify` is set.
    void SetIsOn(bool on, bool notify = true);
    void OnPointerUp(bool inside) override {
        if (inside && IsInteractable()) SetIsOn(!isOn_);
    }

protected:
    void OnEnable() override { ShowGraphic(); }

private:
    void ShowGraphic();
    bool isOn_ = true;
};

}  // namespace engine
