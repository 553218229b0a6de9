/*
 * Parses small text scripts of timed input and plays them into the global Input state, then checks
 * what a game would see in each frame. A frame is Input::BeginFrame followed by FeedUntil with the
 * script's current time, which feeds the events due by then. Parse and Load report failure through
 * an empty result and an error text that begins with the file name. Taps also need a locator that
 * turns a widget name into a position.
 */
#include "engine/input/InputScript.h"

#include <gtest/gtest.h>

#include "engine/input/Input.h"

using engine::Input;
using engine::InputScript;
using engine::Key;

TEST(InputScript, FeedsPointerAndKeysAtTheirTimes) {
    std::string error;
    // A line is a time in seconds, an event and its arguments; `#` starts a comment. `up` may
    // leave out the position, and events may share a time.
    auto script = InputScript::Parse(
        "# a drag and a key\n"
        "0.10 down 100 200\n"
        "0.20 move 150 200   # still held\n"
        "0.30 up\n"
        "0.30 key right\n",
        "test.txt", error);
    ASSERT_TRUE(script) << error;
    Input::Reset();
    // BeginFrame has to come before the feeding, since pressed and released hold for a single
    // frame.
    Input::BeginFrame();
    script->FeedUntil(0.05);
    EXPECT_FALSE(Input::PointerHeld());
    Input::BeginFrame();
    script->FeedUntil(0.15);
    EXPECT_TRUE(Input::PointerPressed());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(100, 200));
    Input::BeginFrame();
    script->FeedUntil(0.25);
    EXPECT_TRUE(Input::PointerHeld());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(150, 200));
    Input::BeginFrame();
    // Both events at 0.30 are fed by this one call, so the release of the pointer and the press of
    // the key fall in the same frame.
    script->FeedUntil(0.35);
    EXPECT_TRUE(Input::PointerReleased());
    EXPECT_TRUE(Input::KeyPressed(Key::Right));
    Input::BeginFrame();
    script->FeedUntil(0.40);
    EXPECT_TRUE(Input::KeyReleased(Key::Right)) << "a key event is released on the next frame";
    EXPECT_TRUE(script->Finished());
}

TEST(InputScript, BadLinesAreRefusedWithTheirLineNumber) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Each expected text is only the start of the message. In the last three, control bytes and
    // invalid UTF-8 are shown as escapes, a valid printable character stays as it is, and a byte
    // order mark in the middle of a line is escaped although it is valid UTF-8.
    const Case cases[] = {
        {"0.1 down 1 2\nsoon down 1 2\n", "s.txt:2: expected a time"},
        {"0.1 jump\n", "s.txt:1: unknown event \"jump\""},
        {"\n\n0.1 down 5\n", "s.txt:3: \"down\" needs x and y"},
        {"0.1 key hyperspace\n", "s.txt:1: \"key\" needs a key name"},
        {"0.1 up 1 2 3\n", "s.txt:1: unexpected \"3\""},
        {"-1 up\n", "s.txt:1: expected a time"},
        {"0.1 tap\n", "s.txt:1: \"tap\" needs the name of a widget"},
        // A time that is not finite would hold back every later event for ever.
        {"0.1 up\nnan up\n", "s.txt:2: expected a time in seconds from 0 to 1000000, got \"nan\""},
        {"inf up\n", "s.txt:1: expected a time"},
        {"1e300 up\n", "s.txt:1: expected a time"},
        {"0.1 down 1e30 5\n", "s.txt:1: \"down\" needs x and y in pixels, each within"},
        // What the script holds is shown, never sent raw to the terminal.
        {"0.1 \x1b[2J\x01\xff\n", "s.txt:1: unknown event \"\\x1b[2J\\x01\\xff\""},
        {"0.1 \xe3\x81\x82\n", "s.txt:1: unknown event \"\xe3\x81\x82\""},
        {"0.1 \xef\xbb\xbf"
         "up\n",
         "s.txt:1: unknown event \"\\xef\\xbb\\xbfup\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, "s.txt", error));
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
    }
}

TEST(InputScript, AByteOrderMarkAtTheStartIsSkipped) {
    std::string error;
    auto script = InputScript::Parse(
        "\xEF\xBB\xBF"
        "0.5 key space\n",
        "bom.txt", error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(script->Events().size(), 1u);
}

TEST(InputScript, SizeAndLineLengthHaveALimit) {
    std::string error;
    EXPECT_FALSE(
        InputScript::Parse("0.1 up #" + std::string(InputScript::MaxLineLength, 'x'), "long.txt", error));
    EXPECT_EQ(error.rfind("long.txt:1: the line is longer than 4096", 0), 0u) << error;
    // Nothing but empty lines, one byte over the limit, so only the size can be the reason for the
    // refusal.
    EXPECT_FALSE(InputScript::Parse(std::string(InputScript::MaxBytes + 1, '\n'), "big.txt", error));
    EXPECT_EQ(error.rfind("big.txt: is larger than 16 MiB", 0), 0u) << error;
    // An endless stream is read no further than the limit.
    EXPECT_FALSE(InputScript::Load("/dev/zero", error));
    EXPECT_EQ(error.rfind("/dev/zero: is larger than", 0), 0u) << error;
}

TEST(InputScript, TapPressesAtTheWidgetsCentreAndReleasesOnTheNextFrame) {
    std::string error;
    auto script = InputScript::Parse("0.1 tap StartButton\n0.1 key right\n0.5 tap Hidden\n0.6 key left\n",
                                     "t.txt", error);
    ASSERT_TRUE(script) << error;
    // Returning no position means that there is no such widget on screen; here only StartButton
    // can be found.
    script->SetWidgetLocator([](const std::string& name) -> std::optional<glm::vec2> {
        if (name == "StartButton") return glm::vec2(270, 125);
        return std::nullopt;
    });
    Input::Reset();
    Input::BeginFrame();
    script->FeedUntil(0.15);
    EXPECT_TRUE(Input::PointerPressed());
    EXPECT_EQ(Input::PointerPosition(), glm::vec2(270, 125));
    EXPECT_FALSE(Input::KeyPressed(Key::Right)) << "what follows a tap waits for its release";
    Input::BeginFrame();
    // The release takes up the start of this frame, then the key that was held back follows,
    // although its time of 0.1 had already passed.
    script->FeedUntil(0.2);
    EXPECT_TRUE(Input::PointerReleased());
    EXPECT_TRUE(Input::KeyPressed(Key::Right));
    Input::BeginFrame();
    // Both remaining events are due by 0.7. The tap at 0.5 fails because the locator finds no
    // widget, so the key at 0.6 is not fed.
    script->FeedUntil(0.7);
    EXPECT_EQ(script->Error(), "t.txt:3: no visible widget named \"Hidden\" to tap");
    EXPECT_FALSE(Input::KeyPressed(Key::Left)) << "the script stops at the failed tap";
}
