#include "content/display/SaveWarningBanner.h"

#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "tests/support/FixedFontMetrics.h"
#include "tests/support/TestWorld.h"

using tovira::content::SaveWarningBanner;

// The reason names a path and what SQLite said: far longer than a line of the screen.
TEST(SaveWarningBanner, ALongReasonWrapsInsideThePanel) {
    tovira::testing::TestWorld world;
    // Each character half the font's height, as a wide Latin font has them.
    tovira::testing::FixedFontMetrics::Scope metrics(16.0f, 38.0f);
    const std::string reason =
        "The preference store /home/player/.local/share/tovira/preferences.sqlite3 can be read but not "
        "written; the progress saved there is shown, but nothing will be saved in this run";
    SaveWarningBanner::Show(world.Scene(), reason);
    engine::SceneObject* label = world.Scene().Find("Text");
    engine::SceneObject* panel = world.Scene().Find("Panel");
    ASSERT_TRUE(label && panel);
    const auto* text = label->GetComponent<engine::Text>();
    const auto* rect = label->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(text && rect);
    const glm::vec2 size = rect->Size();
    EXPECT_LE(size.x, panel->GetComponent<engine::RectTransform>()->Size().x);
    const auto layout = engine::TextLayout::Build(*text, size);
    ASSERT_GE(layout.lines.size(), 3u) << "the reason wraps";
    for (const auto& line : layout.lines) {
        EXPECT_GE(line.left, 0.0f);
        EXPECT_LE(line.left + line.width, size.x);
    }
    EXPECT_LE(layout.preferredSize.y, size.y) << "every line inside the panel";
}
