/*
 * Checks the on-screen console that copies log messages into a text widget. Make builds the widget
 * and the console on an inactive object and then wakes it; from there a test sends messages
 * through Log and compares the widget's text. A message passes the ignore list, gets its colour
 * from its severity or from keys inside it, and is appended with a newline, after which old lines
 * are dropped until the text fits.
 */
#include "game/screens/CatchLog.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "tests/support/FixedFontMetrics.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using engine::Log;
using engine::Text;
using tovira::CatchLog;
using tovira::testing::FixedFontMetrics;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;

namespace {

// A console 30 characters wide and 4 lines high (characters 10 wide, lines 20 apart).
struct CatchLogTest : ::testing::Test {
    // Declared before world, so it is built first and destroyed last, and the fixed character
    // sizes hold for as long as the widgets exist.
    FixedFontMetrics::Scope metrics;
    TestWorld world;
    engine::SceneObject& object = world.Scene().CreateObject("console");
    Text* text = nullptr;
    CatchLog* console = nullptr;

    CatchLogTest() { Log::SetConsoleEnabled(false); }
    ~CatchLogTest() override { Log::SetConsoleEnabled(true); }

    // Settings are made before the console wakes, as the scene would.
    CatchLog& Make(std::function<void(CatchLog&)> configure = {}) {
        object.SetActive(false);
        object.AddComponent<engine::RectTransform>().sizeDelta = {300, 80};
        text = &object.AddComponent<Text>();
        // Stale text, so that an empty widget after waking proves the console cleared it.
        text->text = "left over";
        console = &object.AddComponent<CatchLog>();
        console->useTimeStamp = false;
        if (configure) configure(*console);
        object.SetActive(true);
        return *console;
    }
    const std::string& Shown() const { return text->text; }
};

}  // namespace

TEST_F(CatchLogTest, WakingPreparesTheWidget) {
    Make();
    EXPECT_EQ(Shown(), "");
    EXPECT_TRUE(text->richText);
    EXPECT_EQ(text->verticalOverflow, Text::VerticalOverflow::Truncate);
    Log::Info("hello");
    // No ignore entry is set in this test, so the console's default settings already drop this
    // message.
    Log::Info("[OVR] overlay noise");
    EXPECT_EQ(Shown(), "hello\n");
}

TEST_F(CatchLogTest, WithoutATextWidgetItSwitchesItselfOff) {
    const LogCapture log({engine::LogType::Error}, LogCapture::Console::AsIs);
    auto& lone = world.Scene().CreateObject("lone").AddComponent<CatchLog>();
    EXPECT_FALSE(lone.Enabled());
    EXPECT_EQ(log.messages, (std::vector<std::string>{"No text component found."}));
    // With no widget to write to, both a message and a frame must pass without harm.
    Log::Info("goes nowhere");
    world.Step();
}

TEST_F(CatchLogTest, IgnoredMessagesAreNotShownAndEmptyEntriesFilterNothing) {
    // Every string contains the empty string, so an empty entry matched literally would hide
    // "kept" as well.
    Make([](CatchLog& c) { c.ignore = {"[OVR", "", "secret"}; });
    Log::Info("[OVR] overlay noise");
    Log::Warning("a secret warning");
    Log::Info("kept");
    EXPECT_EQ(Shown(), "kept\n");
}

TEST_F(CatchLogTest, SeverityColoursTheMessageButNotItsTimeStamp) {
    Make([](CatchLog& c) { c.useTimeStamp = true; });
    // "#f00" would be a valid colour key, but a message coloured by its severity is not read for
    // keys, so it stays as plain text.
    Log::Warning("careful #f00x");
    Log::Exception("boom");
    Log::Error("bad");
    Log::Assert("odd");
    // Matches a stamp such as "[09:05:07:042] ", which stands outside the colour tag. The seconds
    // may start with 6, so a leap second passes too.
    const std::string stamp = R"(\[[0-2][0-9]:[0-5][0-9]:[0-6][0-9]:[0-9]{3}\] )";
    EXPECT_THAT(Shown(),
                ::testing::MatchesRegex(stamp + "<color=yellow>careful #f00x</color>\n" + stamp +
                                        "<color=red>boom</color>\n" + stamp + "<color=red>bad</color>\n" +
                                        stamp + "<color=yellow>odd</color>\n"));
}

TEST_F(CatchLogTest, ColourKeysBecomeColourTags) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // A key is # and exactly three hex digits, and its colour ends at the next # or at the end of
    // the message. In "#f00abc#def" the second # closes the tag and is swallowed, so "def" is not
    // taken as a key. In "##0ff" the first # has no digits after it and stays as text.
    const Case cases[] = {
        {"#0ffRM:Check SUCCESS", "<color=#0ff>RM:Check SUCCESS</color>"},
        {"#f00abc#def", "<color=#f00>abc</color>def"},
        {"#AbC upper and lower digits", "<color=#AbC> upper and lower digits</color>"},
        {"#0f x", "#0f x"},
        {"#0f #abcX", "#0f <color=#abc>X</color>"},
        {"a # b", "a # b"},
        {"ends with #1", "ends with #1"},
        {"##0ff", "#<color=#0ff></color>"},
        {"#0ff日本#語", "<color=#0ff>日本</color>語"},
        {"<color=aqua>tagged</color>", "<color=aqua>tagged</color>"},
    };
    Make();
    for (const Case& c : cases) {
        text->text.clear();
        Log::Info(c.message);
        EXPECT_EQ(Shown(), std::string(c.shown) + "\n") << c.message;
    }
}

TEST_F(CatchLogTest, WithoutSeverityColoursErrorsAreReadForKeysLikePlainMessages) {
    Make([](CatchLog& c) { c.coloredBySeverity = false; });
    // Rich text goes off with the severity colours, yet keys are still turned into tags, because
    // useKeyColor is a separate setting.
    EXPECT_FALSE(text->richText);
    Log::Error("#f00failed");
    EXPECT_EQ(Shown(), "<color=#f00>failed</color>\n");

    text->text.clear();
    console->useKeyColor = false;
    Log::Error("#f00failed");
    EXPECT_EQ(Shown(), "#f00failed\n");
}

TEST_F(CatchLogTest, TheOldestLinesGoWhenTheTextNoLongerFits) {
    Make();
    for (const char* m : {"m1", "m2", "m3", "m4"}) Log::Info(m);
    EXPECT_EQ(Shown(), "m1\nm2\nm3\nm4\n") << "a text that fits is not changed";
    for (const char* m : {"m5", "m6", "m7"}) Log::Info(m);
    EXPECT_EQ(Shown(), "m4\nm5\nm6\nm7\n");
    EXPECT_EQ(engine::TextLayout::VisibleCharacterCount(*text), engine::TextLayout::CharacterCount(Shown()));
}

TEST_F(CatchLogTest, OverflowingByAFewCharactersRemovesAWholeLine) {
    Make();
    for (const char* m : {"first line", "second", "third"}) Log::Info(m);
    // Wraps to a fifth row holding only "y" and the closing tag; the first line is enough.
    Log::Info("#0ff" + std::string(30, 'x') + "y");
    // Three plain lines and the two rows of the wrapped message make five rows; without "first
    // line" exactly four are left.
    EXPECT_EQ(Shown(), "second\nthird\n<color=#0ff>" + std::string(30, 'x') + "y</color>\n");
}

TEST_F(CatchLogTest, ColourTagsDoNotCountAsOverflow) {
    Make();
    // The letters a to d are hex digits as well, so this also needs a key to stop after three
    // digits.
    for (int i = 0; i < 4; ++i) Log::Info("#f00" + std::string(25, 'a' + static_cast<char>(i)));
    // Each entry has a 12-character opening tag, 25 letters, an 8-character closing tag and a
    // newline: 46, or 184 in all. That is more than the 120 places of the console, but the 25
    // visible letters fit one row, so nothing is dropped.
    EXPECT_EQ(engine::TextLayout::CharacterCount(Shown()), 4 * (12 + 25 + 8 + 1));
}

TEST_F(CatchLogTest, WhileDisabledOrDestroyedItShowsNothingMore) {
    Make();
    console->SetEnabled(false);
    EXPECT_EQ(console->builder, nullptr);
    Log::Info("while off");
    console->SetEnabled(true);
    Log::Info("back");
    EXPECT_EQ(Shown(), "back\n");

    engine::Destroy(object);
    Log::Info("after destroy");  // the object is freed only at the end of the frame
    EXPECT_EQ(Shown(), "back\n");
    world.Step();
    // The widget is freed by now and text dangles, so the message is sent but Shown is not called.
    Log::Info("after the frame");
}
