/*
 * Creates display rectangles and adds images, panels and text to them. `Rect` and `Stretch` make
 * the object with its `RectTransform`, and the `Add` helpers then put a graphic on it. Those
 * graphics start with `raycastTarget` off, so whatever should take presses has to switch it on
 * afterwards, as `WidgetKit` does for buttons, shields and cards.
 */
#include "content/kit/UiKit.h"

#include "engine/scene/Scene.h"

namespace tovira::content {

engine::SceneObject& UiKit::Rect(engine::SceneObject& parent, std::string name, glm::vec2 anchor,
                                 glm::vec2 position, glm::vec2 size, glm::vec2 pivot) {
    engine::SceneObject& o = parent.GetScene().CreateObject(std::move(name), &parent.GetTransform());
    auto& r = o.AddComponent<engine::RectTransform>();
    // Equal anchors tie the rectangle to a single point, so `sizeDelta` is its whole size. An
    // anchor of {0.5, 0.5} with a position of {0, 0} puts the pivot at the parent's centre.
    r.anchorMin = r.anchorMax = anchor;
    r.pivot = pivot;
    r.sizeDelta = size;
    o.GetTransform().SetLocalPosition({position, 0.0f});
    return o;
}

engine::SceneObject& UiKit::Stretch(engine::SceneObject& parent, std::string name) {
    engine::SceneObject& o = parent.GetScene().CreateObject(std::move(name), &parent.GetTransform());
    auto& r = o.AddComponent<engine::RectTransform>();
    r.anchorMin = {0, 0};
    r.anchorMax = {1, 1};
    // With the anchors at opposite corners, `sizeDelta` is what is added to the parent's size;
    // zero means an exact fit.
    r.sizeDelta = {0, 0};
    return o;
}

engine::Image& UiKit::AddImage(engine::SceneObject& object, std::shared_ptr<engine::Sprite> sprite,
                               engine::Color color) {
    auto& image = object.AddComponent<engine::Image>();
    image.sprite = std::move(sprite);
    image.color = color;
    image.preserveAspect = true;
    image.raycastTarget = false;
    return image;
}

engine::Image& UiKit::AddPanel(engine::SceneObject& object, engine::Color color, float cornerRadius,
                               engine::Image::Shape shape) {
    auto& image = object.AddComponent<engine::Image>();
    image.color = color;
    image.shape = shape;
    image.cornerRadius = cornerRadius;
    image.raycastTarget = false;
    return image;
}

engine::Text& UiKit::AddText(engine::SceneObject& object, std::string text, int fontSize, engine::Color color,
                             engine::Text::Alignment alignment) {
    auto& t = object.AddComponent<engine::Text>();
    t.text = std::move(text);
    t.fontSize = fontSize;
    t.color = color;
    t.alignment = alignment;
    t.fontStyle = engine::Text::FontStyle::Bold;
    t.horizontalOverflow = engine::Text::HorizontalOverflow::Overflow;
    // Larger text gets a thicker outline: size 59 has 4, size 60 has 6.
    t.outline = fontSize >= 60 ? 6.0f : 4.0f;
    t.outlineColor = {0.05f, 0.08f, 0.2f, 0.85f};
    t.raycastTarget = false;
    return t;
}

}  // namespace tovira::content
