#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/Sprite.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace tovira::content {

/// Small helpers for laying out the display in code, in canvas units (1080 × 1920 reference).
class UiKit {
public:
    /// A rectangle under `parent`, anchored at one point of it (0…1) and offset from there.
    static engine::SceneObject& Rect(engine::SceneObject& parent, std::string name, glm::vec2 anchor,
                                     glm::vec2 position, glm::vec2 size, glm::vec2 pivot = glm::vec2(0.5f));
    /// A rectangle that fills `parent`.
    static engine::SceneObject& Stretch(engine::SceneObject& parent, std::string name);
    static engine::Image& AddImage(engine::SceneObject& object, std::shared_ptr<engine::Sprite> sprite,
                                   engine::Color color = engine::colors::White);
    static engine::Image& AddPanel(engine::SceneObject& object, engine::Color color,
                                   float cornerRadius = 32.0f,
                                   engine::Image::Shape shape = engine::Image::Shape::Rounded);
    /// Bold, outlined text, readable over any sea; not a press target.
    static engine::Text& AddText(engine::SceneObject& object, std::string text, int fontSize,
                                 engine::Color color,
                                 engine::Text::Alignment alignment = engine::Text::Alignment::MiddleCenter);
};

}  // namespace tovira::content
