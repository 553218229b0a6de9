/*
 * Builds each widget from UiKit rectangles, panels and text, then adds what makes it a widget:
 * localisation, press handling or a backdrop. Button captions go through Label, so they follow the
 * same text rules. What is returned belongs to the scene object made under `parent`.
 */
#include "content/kit/WidgetKit.h"

#include "content/kit/UiKit.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/presentation/LocalizeText.h"

namespace tovira::content {

// Text colour decides the outline: Ink sums to 0.05 + 0.08 + 0.2 = 0.33, below 1, and loses it;
// Sea sums to 1.15 and keeps it.
engine::Text& WidgetKit::Label(engine::SceneObject& parent, std::string name, glm::vec2 anchor,
                               glm::vec2 position, glm::vec2 size, const std::string& key, int fontSize,
                               engine::Color color, engine::Text::Alignment alignment, std::string text) {
    engine::SceneObject& o = UiKit::Rect(parent, std::move(name), anchor, position, size);
    engine::Text& t = UiKit::AddText(o, std::move(text), fontSize, color, alignment);
    t.horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    // Dark ink sits on the light cards: the outline that lifts light text off the sea would
    // only smudge it.
    if (color.r + color.g + color.b < 1.0f) t.outline = 0.0f;
    // Only a keyed label gets the localiser; without a key, `text` stays as the caller gave it.
    if (!key.empty()) o.AddComponent<LocalizeText>(key);
    return t;
}

engine::Button& WidgetKit::Button(engine::SceneObject& parent, std::string name, glm::vec2 anchor,
                                  glm::vec2 position, glm::vec2 size, engine::Color face,
                                  const std::string& key, int fontSize) {
    engine::SceneObject& o = UiKit::Rect(parent, std::move(name), anchor, position, size);
    // Corners follow the shorter side, so a 400 × 120 button gets a radius of 36.
    engine::Image& image = UiKit::AddPanel(o, face, std::min(size.x, size.y) * 0.3f);
    image.raycastTarget = true;
    auto& button = o.AddComponent<engine::Button>();
    button.targetGraphic = &image;
    // The caption is inset by 12 units left and right and 4 above and below.
    if (!key.empty())
        Label(o, "Label", {0.5f, 0.5f}, {0, 0}, size - glm::vec2(24, 8), key, fontSize,
              engine::colors::White);
    return button;
}

engine::SceneObject& WidgetKit::Shield(engine::SceneObject& parent, std::string name, engine::Color color) {
    engine::SceneObject& o = UiKit::Stretch(parent, std::move(name));
    // Wider than any screen, so no edge of the canvas is left uncovered.
    o.GetComponent<engine::RectTransform>()->sizeDelta = {400, 400};
    UiKit::AddPanel(o, color, 0.0f, engine::Image::Shape::Rectangle).raycastTarget = true;
    return o;
}

engine::SceneObject& WidgetKit::Card(engine::SceneObject& parent, std::string name, glm::vec2 position,
                                     glm::vec2 size) {
    // The rim is the full-size gold panel; the paper face is 16 units smaller both ways and
    // centred, which leaves 8 units of gold on each side. The rim is returned, so moving or hiding
    // it takes the face along.
    engine::SceneObject& rim = UiKit::Rect(parent, std::move(name), {0.5f, 0.5f}, position, size);
    UiKit::AddPanel(rim, Gold, 48.0f).raycastTarget = true;
    engine::SceneObject& face = UiKit::Rect(rim, "Face", {0.5f, 0.5f}, {0, 0}, size - glm::vec2(16, 16));
    UiKit::AddPanel(face, Paper, 42.0f);
    return rim;
}

}  // namespace tovira::content
