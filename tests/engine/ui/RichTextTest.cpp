/*
 * Checks how colour tags in a string become coloured pieces of text. Parse gives runs of text with
 * one colour each, Characters gives single characters with their place in the source, and Strip
 * gives the shown text alone. A table of sources covers Parse; what is not a complete, known
 * colour tag has to come out as ordinary text.
 */
#include "engine/ui/RichText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Utf8.h"

using engine::Color;
using engine::Rgb;
using engine::RichText;

namespace {

// Grey differs from the tag colours below, so a run shows whether it took its colour from a tag or
// from the text.
constexpr Color Base{0.5f, 0.5f, 0.5f, 1.0f};
constexpr Color Red = Rgb(255, 0, 0);
constexpr Color Aqua = Rgb(0, 255, 255);

struct Expected {
    std::string text;
    Color color;
};
struct ParseCase {
    const char* name;
    std::string source;
    std::vector<Expected> runs;
};

// GoogleTest finds this overload through the argument's type and prints the case's name in place
// of its raw bytes.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class RichTextParse : public ::testing::TestWithParam<ParseCase> {};

}  // namespace

TEST_P(RichTextParse, GivesRunsOfTextAndColour) {
    const ParseCase& c = GetParam();
    const auto runs = RichText::Parse(c.source, Base);
    // An assertion, not an expectation: the loop below indexes both lists and would read past the
    // end if their lengths differed.
    ASSERT_EQ(runs.size(), c.runs.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].text, c.runs[i].text) << "run " << i;
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(runs[i].color[k], c.runs[i].color[k], 1e-4f) << "run " << i;
    }
}

// A closing tag returns to the enclosing colour, so after the inner span in Nested the text is red
// again, then Base. Short hex doubles each digit, so #0ff equals #00ffff. Rejected tags join the
// text around them: "a</color>b" is one run, not three. After an unknown name the matching close
// is shown as written too.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichTextParse,
    ::testing::Values(
        ParseCase{"Plain", "no tags", {{"no tags", Base}}},
        ParseCase{"Named", "a<color=red>b</color>c", {{"a", Base}, {"b", Red}, {"c", Base}}},
        ParseCase{"NameIgnoresCase", "<color=Aqua>x</color>", {{"x", Aqua}}},
        ParseCase{"ShortHex", "<color=#0ff>ok</color>", {{"ok", Aqua}}},
        ParseCase{"LongHex", "<color=#FF8000>o</color>", {{"o", Rgb(255, 128, 0)}}},
        ParseCase{"HexWithAlpha", "<color=#ff000080>h</color>", {{"h", Rgb(255, 0, 0, 128)}}},
        ParseCase{"Nested",
                  "<color=red>a<color=#0ff>b</color>c</color>d",
                  {{"a", Red}, {"b", Aqua}, {"c", Red}, {"d", Base}}},
        ParseCase{"OpenSpanRunsToTheEnd", "x<color=red>rest", {{"x", Base}, {"rest", Red}}},
        ParseCase{"UnknownNameShownAsWritten", "<color=plaid>p</color>", {{"<color=plaid>p</color>", Base}}},
        ParseCase{"BadHexShownAsWritten", "<color=#12>q", {{"<color=#12>q", Base}}},
        ParseCase{"UnclosedTagShownAsWritten", "a <color=red b", {{"a <color=red b", Base}}},
        ParseCase{"StrayCloseShownAsWritten", "a</color>b", {{"a</color>b", Base}}},
        ParseCase{"OtherTagsShownAsWritten", "<b>bold</b>", {{"<b>bold</b>", Base}}},
        ParseCase{"Japanese", "<color=red>日本</color>語", {{"日本", Red}, {"語", Base}}}));

TEST(RichText, TagAlphaMultipliesTheTextsAlphaSoFadesReachSpans) {
    const auto runs = RichText::Parse("<color=#ff000080>x</color>", {1, 1, 1, 0.5f});
    ASSERT_EQ(runs.size(), 1u);
    // Hex 80 is 128, so the alpha is 0.5 × 128 / 255, about 0.251. If the tag's alpha replaced the
    // text's, a fading label would keep its spans visible.
    EXPECT_NEAR(runs[0].color.a, 0.5f * 128.0f / 255.0f, 1e-4f);
    EXPECT_FLOAT_EQ(runs[0].color.r, 1.0f);
}

TEST(RichText, CharactersKeepTheirSourcePositionsAndTagsAreTextWhenRichTextIsOff) {
    const std::u32string source = engine::Utf8::Decode("a<color=red>b</color>c");
    const auto on = RichText::Characters(source, Base, true);
    ASSERT_EQ(on.size(), 3u);
    EXPECT_EQ(on[1].code, U'b');
    // The a is at 0 and the opening tag takes the 11 places from 1 to 11, so b is at 12. The
    // closing tag takes 8 more, from 13 to 20, which puts c at 21.
    EXPECT_EQ(on[1].source, 12);
    EXPECT_EQ(on[2].source, 21);

    const auto off = RichText::Characters(source, Base, false);
    EXPECT_EQ(off.size(), source.size());
    for (const auto& c : off) EXPECT_EQ(c.color, Base);
}

TEST(RichText, StripLeavesTheShownText) {
    // Only the colour tags go. The <i> is no colour tag, so it counts as shown text.
    EXPECT_EQ(RichText::Strip("<color=#f00>RM:Check ERROR</color> <i>"), "RM:Check ERROR <i>");
}
