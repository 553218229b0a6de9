/*
 * Holds the selected index and works out where the rows of the open list lie. Nothing here reads
 * the pointer: the event system finds a row with `OptionAt` and hands its index to `SetValue`,
 * which closes the list.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {

void Dropdown::SetValue(int value, bool notify) {
    const int clamped = options.empty() ? 0 : std::clamp(value, 0, static_cast<int>(options.size()) - 1);
    expanded_ = false;
    // Picking the current option raises no event, but the caption is still refreshed because the
    // option's text may have changed.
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
        caption->text =
            value_ < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(value_)].text : "";
}

glm::vec4 Dropdown::OptionCanvasRect(int index) const {
    const RectTransform* rect = Owner().GetComponent<RectTransform>();
    if (!rect) return glm::vec4(0.0f);
    const glm::vec4 own = rect->CanvasRect();
    const float listHeight = own.w * static_cast<float>(options.size());
    const float canvasBottom = -Canvas::LogicalSize().y * 0.5f;
    // Above, the first option still comes first from the top.
    if (own.y - listHeight < canvasBottom)
        return {own.x, own.y + own.w * static_cast<float>(static_cast<int>(options.size()) - index), own.z,
                own.w};
    // Row 0 touches the drop-down's bottom edge. In the branch above, three rows of height 60
    // start 180, 120 and 60 over `own.y`, so the last row touches the drop-down's top.
    return {own.x, own.y - own.w * static_cast<float>(index + 1), own.z, own.w};
}

int Dropdown::OptionAt(glm::vec2 p) const {
    for (int i = 0; i < static_cast<int>(options.size()); ++i) {
        const glm::vec4 r = OptionCanvasRect(i);
        if (p.x >= r.x && p.x <= r.x + r.z && p.y >= r.y && p.y <= r.y + r.w) return i;
    }
    return -1;
}

}  // namespace engine
