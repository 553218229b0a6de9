/*
 * Puts a strip of localized text near the bottom of the screen on a canvas of its own, and later
 * changes the words in place. The ending finds the strip by its object name, so both methods share
 * one constant.
 */
#include "content/display/ReplayBanner.h"

#include "content/kit/UiKit.h"
#include "engine/ui/Canvas.h"
#include "game/presentation/LocalizeManager.h"

namespace tovira::content {
namespace {
constexpr const char* Name = "ReplayBanner";
}  // namespace

engine::SceneObject& ReplayBanner::Show(engine::Scene& scene) {
    engine::SceneObject& root = scene.CreateObject(Name);
    root.AddComponent<engine::Canvas>().sortingOrder = 900;
    engine::SceneObject& panel = UiKit::Rect(root, "Panel", {0.5f, 0.0f}, {0.0f, 70.0f}, {1000.0f, 90.0f});
    UiKit::AddPanel(panel, engine::Color{0.05f, 0.1f, 0.2f, 0.75f});
    engine::SceneObject& label = UiKit::Rect(panel, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {960.0f, 80.0f});
    engine::Text& text =
        UiKit::AddText(label, LocalizeManager::Text("replay_banner"), 36, engine::colors::White);
    text.outline = 2.0f;
    return root;
}

void ReplayBanner::ShowEnded(engine::Scene& scene) {
    engine::SceneObject* root = scene.Find(Name);
    if (!root) root = &Show(scene);
    // The path repeats the child names given in `Show`; rename one there and the words here would
    // stay unchanged, with no error.
    if (engine::Transform* label = root->GetTransform().Find("Panel/Text"))
        if (auto* text = label->Owner().GetComponent<engine::Text>())
            text->text = LocalizeManager::Text("replay_ended_banner");
}

}  // namespace tovira::content
