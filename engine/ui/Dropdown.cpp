#include "engine/ui/Dropdown.h"

#include <algorithm>

namespace engine {

void Dropdown::SetValue(int value, bool notify) {
    const int clamped = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    expanded_ = false;
    if (clamped == value_) {
        RefreshShownValue();
        return;
    }
    value_ = clamped;
    RefreshShownValue();
    if (notify) onValueChanged.Invoke(value_);
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.Get())
        caption->text = value_ < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(value_)].text : "";
}

}  // namespace engine
