/*
 * Checks that a rectangle's width follows the text of a child label, by stepping a small world
 * after each change of word and reading back both rectangles.
 */
#include "engine/ui/FitToText.h"

#include <gtest/gtest.h>

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextLayout.h"
#include "tests/support/FixedFontMetrics.h"
#include "tests/support/TestWorld.h"

using tovira::testing::FixedFontMetrics;
using tovira::testing::TestWorld;

// Characters are 10 wide: a pill of padding 30 and at least 60 wide.
TEST(FitToText, APillGrowsAndShrinksWithItsWordButNotBelowItsLeastWidthAndItsTextNeverWraps) {
    FixedFontMetrics::Scope metrics;
    TestWorld world;
    engine::SceneObject& pill = world.Scene().CreateObject("Pill");
    auto& pillRect = pill.AddComponent<engine::RectTransform>();
    pillRect.sizeDelta = {184, 48};
    engine::SceneObject& label = world.Scene().CreateObject("Label", &pill.GetTransform());
    auto& labelRect = label.AddComponent<engine::RectTransform>();
    labelRect.sizeDelta = {50, 48};
    auto& text = label.AddComponent<engine::Text>();
    auto& fit = pill.AddComponent<engine::FitToText>();
    fit.text = &text;
    fit.padding = 30.0f;
    fit.minWidth = 60.0f;
    struct Case {
        const char* word;
        float pill;
    };
    // A width is ten per character plus the padding once, then raised to the minimum: 7 × 10 + 30
    // = 100, while 2 × 10 + 30 = 50 becomes 60. Long and short words alternate on one pill, so a
    // width left over from the word before would fail.
    const Case cases[] = {
        {"AD", 60}, {"ANÚNCIO", 100}, {"광고", 60}, {"ANUNCIO PUBLICITARIO", 230}, {"", 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        text.text = c.word;
        world.Step();
        EXPECT_FLOAT_EQ(pillRect.Size().x, c.pill);
        EXPECT_FLOAT_EQ(pillRect.Size().y, 48.0f) << "the height stays";
        EXPECT_GE(labelRect.Size().x, 10.0f * static_cast<float>(engine::TextLayout::CharacterCount(c.word)));
    }
}
