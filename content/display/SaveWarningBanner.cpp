#include "content/display/SaveWarningBanner.h"

#include "content/kit/UiKit.h"
#include "engine/ui/Canvas.h"
#include "game/screens/AutoDisable.h"

#include "game/presentation/LocalizeManager.h"

namespace tovira::content {

engine::SceneObject& SaveWarningBanner::Show(engine::Scene& scene, const std::string& detail) {
    // Built as a template so that the self-hiding wait starts with its time already set.
    const engine::Template banner("SaveWarning",
                                  [detail](engine::SceneObject& root) { Build(root, detail); });
    return scene.CreateCopy(banner);
}

void SaveWarningBanner::Build(engine::SceneObject& root, const std::string& detail) {
    root.AddComponent<engine::Canvas>().sortingOrder = 1000;
    engine::SceneObject& panel = UiKit::Rect(root, "Panel", {0.5f, 1.0f}, {0.0f, -290.0f}, {1000.0f, 320.0f});
    UiKit::AddPanel(panel, engine::Color{0.55f, 0.05f, 0.05f, 0.9f});
    engine::SceneObject& label = UiKit::Rect(panel, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {TextWidth, 300.0f});
    engine::Text& text = UiKit::AddText(label, LocalizeManager::Text("save_warning") + "\n" + detail, 32,
                                        engine::colors::White);
    // The reason names a path and SQLite's words: it runs over several lines.
    text.horizontalOverflow = engine::Text::HorizontalOverflow::Wrap;
    text.outline = 2.0f;
    root.AddComponent<AutoDisable>().time = ShowSeconds;
}

}  // namespace tovira::content
