/*
 * Checks how a text is split into lines, cut, aligned and coloured, using metrics fixed enough for
 * the expected positions to be worked out by hand. The fixture owns a world with one label, and
 * the tests change that label's settings, then build a fresh layout from it and a size. Wrapping
 * tests compare the lines as strings, while the others read line tops, glyph positions or
 * character counts directly. Settings stay on the label until changed, so within a test the order
 * of the assignments matters.
 */
#include "engine/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/RectTransform.h"
#include "engine/ui/Utf8.h"
#include "tests/support/FixedFontMetrics.h"
#include "tests/support/TestWorld.h"

using engine::Text;
using engine::TextLayout;
using tovira::testing::FixedFontMetrics;
using tovira::testing::TestWorld;

namespace {

// Characters are 10 wide and lines 20 apart.
struct TextLayoutTest : ::testing::Test {
    // Declared before the world, so the fixed metrics are constructed first and destroyed last.
    // The label reference below needs the world in turn, which makes the order of all three
    // members matter.
    FixedFontMetrics::Scope metrics;
    TestWorld world;
    Text& text = world.Scene().CreateObject("label").AddComponent<Text>();

    // Lines wrap but are not cut off at the bottom, so a test sees the whole text unless it asks
    // for truncation.
    TextLayoutTest() {
        text.alignment = Text::Alignment::UpperLeft;
        text.horizontalOverflow = Text::HorizontalOverflow::Wrap;
        text.verticalOverflow = Text::VerticalOverflow::Overflow;
    }

    // Rebuilds each line from its own range of glyphs, not from the source, so a character that
    // got no place in a line, such as a space dropped at a wrap, is missing from the result. The
    // source stays set on the label afterwards.
    std::vector<std::string> Lines(const std::string& source, glm::vec2 size) {
        text.text = source;
        const TextLayout layout = TextLayout::Build(text, size);
        std::vector<std::string> out;
        for (const auto& line : layout.lines) {
            std::u32string s;
            for (int i = 0; i < line.glyphCount; ++i)
                s += layout.glyphs[static_cast<std::size_t>(line.firstGlyph + i)].code;
            out.push_back(engine::Utf8::Encode(s));
        }
        return out;
    }
};

using Strings = std::vector<std::string>;

}  // namespace

// At 75 wide, "aaa bbb" takes 70 and fits, but "ccc" does not. The second case shows that a whole
// run of spaces goes at the wrap, leaving none at the end of one line or the start of the next.
TEST_F(TextLayoutTest, WrapsAtSpacesAndDropsTheSpaceItWrapsAt) {
    EXPECT_EQ(Lines("aaa bbb ccc", {75, 100}), (Strings{"aaa bbb", "ccc"}));
    EXPECT_EQ(Lines("aaa   bbb", {50, 100}), (Strings{"aaa", "bbb"}));
}

// A width of 45 holds four characters. In the second case the long word starts on a line of its
// own and is cut from there; it does not fill the room left after "ab".
TEST_F(TextLayoutTest, AWordLongerThanTheLineIsBrokenBetweenCharacters) {
    EXPECT_EQ(Lines("abcdefghij", {45, 100}), (Strings{"abcd", "efgh", "ij"}));
    EXPECT_EQ(Lines("ab cdefghij", {45, 100}), (Strings{"ab", "cdef", "ghij"}));
    EXPECT_EQ(Lines("abc", {5, 100}), (Strings{"a", "b", "c"})) << "a line holds at least one character";
}

// A width of 25 holds two characters and 45 holds four. "日本ab" would fit in 45, yet the break
// comes before the Latin word, not inside it.
TEST_F(TextLayoutTest, JapaneseWrapsOnEitherSideOfAnyCharacter) {
    EXPECT_EQ(Lines("日本語です", {25, 100}), (Strings{"日本", "語で", "す"}));
    // A Latin word next to it stays whole.
    EXPECT_EQ(Lines("日本abc", {45, 100}), (Strings{"日本", "abc"}));
    EXPECT_EQ(Lines("abc日本", {45, 100}), (Strings{"abc日", "本"}));
}

TEST_F(TextLayoutTest, PunctuationStaysWithItsWordAndNoLineStartsWithAClosingMark) {
    struct Case {
        const char* source;
        float width;
        Strings lines;
    };
    // In the first case four characters fill the 40 and the full stop would be a fifth, so the
    // break moves back one character and "で。" goes down together.
    const Case cases[] = {
        // A full stop or comma after the last character that fits takes that character along.
        {"日本語で。", 40, {"日本語", "で。"}},
        {"日本語、です", 30, {"日本", "語、で", "す"}},
        {"日本語，です", 30, {"日本", "語，で", "す"}},
        // Korean wraps between its words, the full stop with the last one.
        {"가나 다라.", 40, {"가나", "다라."}},
        {"가나다라마", 30, {"가나다", "라마"}},
        {"日本!", 20, {"日", "本!"}},
        {"日本？", 20, {"日", "本？"}},
        {"日本:", 20, {"日", "本:"}},
        {"日本）", 20, {"日", "本）"}},
        {"日本」", 20, {"日", "本」"}},
        {"日本ー", 20, {"日", "本ー"}},
        // An opening mark goes down with what it opens.
        {"日本「語」", 30, {"日本", "「語」"}},
        {"日本（語）", 30, {"日本", "（語）"}},
        // A Latin word cut for want of a space keeps its full stop too.
        {"abcd.", 40, {"abc", "d."}},
        // Nothing to hold back where there is no closing mark.
        {"日本語です", 25, {"日本", "語で", "す"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const Strings lines = Lines(c.source, {c.width, 200});
        EXPECT_EQ(lines, c.lines);
        // Starts at the second line, since the first begins wherever the source does. Searching
        // backwards from position 0 can match only at the very start, so a result of 0 means that
        // the line begins with the mark.
        for (std::size_t k = 1; k < lines.size(); ++k)
            for (const char* mark : {"。", "、", "，", ".", ",", "!", "?", "？", ":", ")", "）", "」"})
                EXPECT_NE(lines[k].rfind(mark, 0), 0u) << "line " << k << " starts with " << mark;
    }
}

// The ellipsis is one character of 10, so a width of 50 leaves room for four others. At a width of
// 5 the mark alone remains, although it is wider than the rectangle.
TEST_F(TextLayoutTest, AOneLineTextTooWideEndsOrStartsWithAnEllipsisWhenAsked) {
    text.horizontalOverflow = Text::HorizontalOverflow::Overflow;
    struct Case {
        Text::Ellipsis ellipsis;
        const char* source;
        float width;
        Strings lines;
    };
    const Case cases[] = {
        {Text::Ellipsis::End, "abcdefgh", 50, {"abcd…"}},
        {Text::Ellipsis::Start, "abcdefgh", 50, {"…efgh"}},
        {Text::Ellipsis::End, "abcd", 40, {"abcd"}},      // it fits: nothing cut
        {Text::Ellipsis::End, "abc efgh", 50, {"abc…"}},  // no gap left before the mark
        {Text::Ellipsis::End, "名前がとても長い", 50, {"名前がと…"}},
        {Text::Ellipsis::End, "abc", 5, {"…"}},
        {Text::Ellipsis::None, "abcdefgh", 50, {"abcdefgh"}},
        {Text::Ellipsis::End, "abcdefgh\nij", 50, {"abcdefgh", "ij"}},  // only one line is cut
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        text.ellipsis = c.ellipsis;
        EXPECT_EQ(Lines(c.source, {c.width, 100}), c.lines);
    }
    // A wrapping text wraps instead.
    text.horizontalOverflow = Text::HorizontalOverflow::Wrap;
    text.ellipsis = Text::Ellipsis::End;
    EXPECT_EQ(Lines("abcdefgh", {50, 100}), (Strings{"abcde", "fgh"}));
}

// The width of 30 has no effect here. A line feed at the very end opens one more, empty line, so
// three feeds give four lines.
TEST_F(TextLayoutTest, LineFeedsBreakAndNothingWrapsWhenOverflowIsAllowed) {
    text.horizontalOverflow = Text::HorizontalOverflow::Overflow;
    EXPECT_EQ(Lines("aaa bbb ccc\nd", {30, 100}), (Strings{"aaa bbb ccc", "d"}));
    EXPECT_EQ(Lines("a\n\nb\n", {30, 100}), (Strings{"a", "", "b", ""}));
}

// Heights run upwards from the bottom left corner of the rectangle. The top of a centred line is
// therefore (100 + 20) / 2 = 60, and that of a line at the bottom is its own height, 20.
TEST_F(TextLayoutTest, AlignmentPlacesTheBlockInTheRectangle) {
    struct Case {
        Text::Alignment alignment;
        float left, top;
    };
    // "ab" is 20 wide and one 20-high line, in 100 × 100.
    const Case cases[] = {
        {Text::Alignment::UpperLeft, 0, 100},    {Text::Alignment::UpperCenter, 40, 100},
        {Text::Alignment::UpperRight, 80, 100},  {Text::Alignment::MiddleLeft, 0, 60},
        {Text::Alignment::MiddleCenter, 40, 60}, {Text::Alignment::MiddleRight, 80, 60},
        {Text::Alignment::LowerLeft, 0, 20},     {Text::Alignment::LowerCenter, 40, 20},
        {Text::Alignment::LowerRight, 80, 20},
    };
    text.text = "ab";
    for (const Case& c : cases) {
        text.alignment = c.alignment;
        const TextLayout layout = TextLayout::Build(text, {100, 100});
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_FLOAT_EQ(layout.lines[0].left, c.left) << static_cast<int>(c.alignment);
        EXPECT_FLOAT_EQ(layout.lines[0].top, c.top) << static_cast<int>(c.alignment);
        EXPECT_FLOAT_EQ(layout.glyphs[1].position.x, c.left + 10) << static_cast<int>(c.alignment);
        EXPECT_FLOAT_EQ(layout.glyphs[0].position.y, c.top - 15) << "baseline at the ascent";
    }
}

// The spacing scales the step between lines, 20 × 1.5 = 30, but adds nothing below the last one,
// which counts its plain 20.
TEST_F(TextLayoutTest, LineSpacingSpreadsLinesAndCentringUsesTheWholeBlock) {
    text.text = "a\nb";
    text.lineSpacing = 1.5f;
    text.alignment = Text::Alignment::MiddleLeft;
    const TextLayout layout = TextLayout::Build(text, {100, 100});
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.lines[0].top - layout.lines[1].top, 30.0f);
    // Block: 30 + 20 = 50 high, centred in 100.
    EXPECT_FLOAT_EQ(layout.lines[0].top, 75.0f);
    EXPECT_FLOAT_EQ(layout.preferredSize.y, 50.0f);
}

// Three lines need exactly 60, so that height keeps the third and 59 loses it. With overflow
// allowed, even a height of 10 keeps all five.
TEST_F(TextLayoutTest, TruncateCutsEveryLineThatDoesNotFitWholly) {
    text.text = "1\n2\n3\n4\n5";
    text.verticalOverflow = Text::VerticalOverflow::Truncate;
    EXPECT_EQ(TextLayout::Build(text, {100, 59}).lines.size(), 2u);
    EXPECT_EQ(TextLayout::Build(text, {100, 60}).lines.size(), 3u);
    EXPECT_EQ(TextLayout::Build(text, {100, 10}).lines.size(), 0u);
    text.verticalOverflow = Text::VerticalOverflow::Overflow;
    const TextLayout all = TextLayout::Build(text, {100, 10});
    EXPECT_EQ(all.lines.size(), 5u);
    EXPECT_EQ(all.totalLines, 5);
}

// Without rich text the tags are laid out as plain characters: 3 letters, 11 for the opening tag
// and 8 for the closing one make 22. The 400 width holds their 220 on one line.
TEST_F(TextLayoutTest, GlyphsTakeTheirTagColoursOnlyWhenRichTextIsOn) {
    text.text = "a<color=red>b</color>c";
    text.color = {0, 0, 1, 1};
    text.richText = true;
    const TextLayout rich = TextLayout::Build(text, {200, 100});
    ASSERT_EQ(rich.glyphs.size(), 3u);
    EXPECT_EQ(rich.glyphs[0].color, text.color);
    EXPECT_EQ(rich.glyphs[1].color, engine::Rgb(255, 0, 0));
    EXPECT_FLOAT_EQ(rich.glyphs[2].position.x, 20.0f) << "tags take no room";
    text.richText = false;
    EXPECT_EQ(TextLayout::Build(text, {400, 100}).glyphs.size(), 22u);
}

// The count is an offset into the source, so it includes tags, line feeds and spaces dropped at a
// wrap, none of which need be visible. In the third case the first line with its feed is 11 + 2 +
// 8 + 1 = 22, and the opening tag of the cut line adds 11, giving 33.
TEST_F(TextLayoutTest, VisibleCharactersCountTheSourceUpToTheFirstCutCharacter) {
    struct Case {
        const char* name;
        std::string source;
        glm::vec2 size;
        bool richText;
        int visible;
    };
    const Case cases[] = {
        {"a text that fits gives its whole length", "<color=red>ab</color>\ncd\n", {100, 100}, true, 25},
        {"lines below the rectangle are not counted", "l1\nl2\nl3\n", {100, 40}, false, 6},
        {"tags before the cut count with the shown part",
         "<color=red>l1</color>\n<color=red>l2</color>\n",
         {100, 20},
         true,
         33},
        {"without rich text tags are characters like others", "<b>\n<i>\n", {100, 20}, false, 4},
        {"a wrapped line is cut where its second half starts", "aaaa bbbb", {45, 20}, false, 5},
        {"the empty line after a final line feed cuts nothing", "ab\n", {100, 20}, false, 3},
        {"an empty line that is cut counts its line feed as cut", "a\n\nb", {100, 20}, false, 2},
        {"nothing shown when not even one line fits", "abc", {100, 19}, false, 0},
        {"Japanese counts characters, not bytes", "日本\n語", {100, 20}, false, 3},
    };
    text.verticalOverflow = Text::VerticalOverflow::Truncate;
    for (const Case& c : cases) {
        text.text = c.source;
        text.richText = c.richText;
        EXPECT_EQ(TextLayout::VisibleCharacterCount(text, c.size), c.visible) << c.name;
    }
    EXPECT_EQ(TextLayout::CharacterCount("日本\n語"), 4);
}

// Without a size argument the layout takes the label's own rectangle, whose origin lies at its
// centre here: 100 × 40 puts the left edge at -50 and the top at 20. The height holds two of the
// three lines, so the visible count is "ab", "cd" and their two line feeds.
TEST_F(TextLayoutTest, InItsOwnRectangleGlyphsAreInTheRectanglesLocalSpace) {
    auto& rect = text.Owner().AddComponent<engine::RectTransform>();
    rect.sizeDelta = {100, 40};
    text.text = "ab\ncd\nef";
    text.verticalOverflow = Text::VerticalOverflow::Truncate;
    const TextLayout layout = TextLayout::Build(text);
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_FLOAT_EQ(layout.glyphs[0].position.x, -50.0f);
    EXPECT_FLOAT_EQ(layout.lines[0].top, 20.0f);
    EXPECT_EQ(TextLayout::VisibleCharacterCount(text), 6);
}
