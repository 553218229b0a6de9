/*
 * Covers the screen with an opaque panel on its own canvas and sets the caller's problem text
 * between a fixed heading and a closing instruction, then hands back the root object.
 */
#include "content/display/StartProblemMessage.h"

#include "content/kit/UiKit.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace tovira::content {

engine::SceneObject& StartProblemMessage::Show(engine::Scene& scene, const std::string& problem) {
    engine::SceneObject& root = scene.CreateObject("StartProblem");
    root.AddComponent<engine::RectTransform>();
    // This is the same sorting order as the save warning's, so order alone puts neither above the
    // other.
    root.AddComponent<engine::Canvas>().sortingOrder = 1000;
    engine::SceneObject& panel = UiKit::Stretch(root, "Panel");
    UiKit::AddPanel(panel, engine::Color{0.08f, 0.1f, 0.16f, 1.0f});
    engine::SceneObject& label = UiKit::Rect(panel, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {980.0f, 1600.0f});
    // Not localised: the texts are tables too, and may be what failed.
    engine::Text& text = UiKit::AddText(label,
                                        "Tovira cannot start\n\n" + problem +
                                            "\n\nThe game's tables in its data folder need mending. "
                                            "Close the window to quit.",
                                        40, engine::colors::White);
    // The length of the problem text is not known here, so it wraps at the label's width of 980.
    text.horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    text.outline = 2.0f;
    return root;
}

}  // namespace tovira::content
