#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Sprite.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

/// A choice among options; pressing it opens the list, picking an option selects it.
class Dropdown : public Selectable {
public:
    struct OptionData {
        std::string text;
        std::shared_ptr<Sprite> image;
    };

    std::vector<OptionData> options;
    Event<int> onValueChanged;
    /// Shows the selected option's text.
    Ref<Text> captionText;

    int Value() const { return value_; }
    /// Selects option `value` (clamped to the list); raises `onValueChanged` when it changed.
    void SetValue(int value, bool notify = true);
    void RefreshShownValue();
    bool IsExpanded() const { return expanded_; }
    void Show() { expanded_ = true; }
    void Hide() { expanded_ = false; }
    /// The open list's row for option `index`, in canvas space (x, y bottom left, w, h): rows
    /// as wide and tall as the drop-down, stacked below it, or above it when the list would
    /// leave the canvas at the bottom.
    glm::vec4 OptionCanvasRect(int index) const;
    /// The option whose row holds `canvasPoint`, or -1.
    int OptionAt(glm::vec2 canvasPoint) const;

    void OnPointerUp(bool inside) override {
        if (inside && IsInteractable()) expanded_ = !expanded_;
    }

private:
    int value_ = 0;
    bool expanded_ = false;
};

}  // namespace engine
