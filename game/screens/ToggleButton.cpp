/*
 * Flips a two-state switch at each push of the button on the same object, updates its look, then
 * reports the new state.
 */
#include "game/screens/ToggleButton.h"

namespace tovira {

void ToggleButton::Init(bool on, std::function<void(bool)> onChange) {
    auto* push = GetComponent<engine::Button>();
    if (!push) return;
    // A repeated Init must drop the former listener: two would flip the state twice a push, back
    // to where it was.
    if (auto* old = button.Get()) old->onClick.RemoveListener(listener);
    button = push;
    engine::Ref<ToggleButton> self(this);
    listener = push->onClick.AddListener([self] {
        if (ToggleButton* t = self.Get()) t->OnPush();
    });
    isOn = on;
    UpdateLook();
    action = std::move(onChange);
}

void ToggleButton::UpdateLook() {
    if (onImage && offImage)
        if (auto* image = buttonImage.Get()) image->sprite = isOn ? onImage : offImage;
    if (auto* o = onObject.Get()) o->SetActive(isOn);
    if (auto* o = offObject.Get()) o->SetActive(!isOn);
}

void ToggleButton::OnPush() {
    isOn = !isOn;
    UpdateLook();
    if (action) action(isOn);
}

}  // namespace tovira
