/*
 * Checks that ConsoleText either strips colour markup from a message or turns it into ANSI
 * escapes, and leaves text that merely resembles markup as it is. Each table row holds one message
 * with both expected results.
 */
#include "engine/app/ConsoleText.h"

#include <gtest/gtest.h>

using engine::ConsoleColour;
using engine::ConsoleText;

TEST(ConsoleText, ColourMarkupIsDroppedOrBecomesTheTerminalsColours) {
    struct Case {
        const char* message;
        const char* plain;
        const char* ansi;
    };
    // In the nested case the inner close goes back to the outer colour, 36, instead of resetting,
    // so open colours have to be remembered in order. An unclosed colour still ends with a reset.
    const Case cases[] = {
        {"#f00RM:Check ERROR#", "RM:Check ERROR", "\033[31mRM:Check ERROR\033[0m"},
        {"ok #0ffsigned in# now", "ok signed in now", "ok \033[36msigned in\033[0m now"},
        {"unclosed #ff0missing", "unclosed missing", "unclosed \033[33mmissing\033[0m"},
        {"<color=aqua>a <color=#f00>b</color> c</color>", "a b c", "\033[36ma \033[31mb\033[36m c\033[0m"},
        // Not mark-up: a '#' without three hex digits, a tag that is not a colour, a lone close.
        {"stage #3 of #12", "stage #3 of #12", "stage #3 of #12"},
        {"<b>bold</b> </color>", "<b>bold</b> </color>", "<b>bold</b> </color>"},
        {"<color=>x", "<color=>x", "<color=>x"},
        {"ends with #ab", "ends with #ab", "ends with #ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(ConsoleText(c.message, ConsoleColour::None), c.plain);
        EXPECT_EQ(ConsoleText(c.message, ConsoleColour::Ansi), c.ansi);
    }
}
