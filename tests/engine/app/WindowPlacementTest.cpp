/*
 * Checks how a window's place is worked out from the usable display areas, an aspect ratio and the
 * frame around the window, and when a saved placement is used again. The first test passes no
 * saved placement; the second expects either the saved one or a fresh fit on the first display.
 */
#include "engine/app/WindowPlacement.h"

#include <gtest/gtest.h>

using engine::DisplayArea;
using engine::PlaceWindow;
using engine::WindowFrame;
using engine::WindowPlacement;

namespace {
// Width divided by height: a height of 741 gives 416.8, which is cut to 416.
constexpr float Portrait = 9.0f / 16.0f;
}

TEST(WindowPlacement, FirstWindowIsTheLargestPortraitThatFitsTheUsableAreaCentred) {
    struct Case {
        const char* name;
        DisplayArea display;
        WindowFrame frame;
        WindowPlacement expected;
    };
    // The placement describes the area inside the frame. With the title bar, 741 - 30 - 1 leaves
    // 710 in height and so 399 in width; x is half of the spare 1366 - 401, plus the left border
    // of 1, giving 483, and y is 27 + 30.
    const Case cases[] = {
        {"a laptop with a panel at the top", {0, 27, 1366, 741}, {}, {475, 27, 416, 741}},
        {"the same with a 30-point title bar", {0, 27, 1366, 741}, {30, 1, 1, 1}, {483, 57, 399, 710}},
        {"a full-HD monitor", {0, 0, 1920, 1080}, {}, {656, 0, 607, 1080}},
        {"a portrait monitor: the width limits", {0, 0, 1080, 1920}, {}, {0, 0, 1080, 1920}},
        {"a narrow one", {0, 0, 400, 1920}, {}, {0, 604, 400, 711}},
        {"a second display to the left", {-1920, 0, 1920, 1080}, {}, {-1264, 0, 607, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceWindow({c.display}, std::nullopt, Portrait, c.frame), c.expected);
    }
}

TEST(WindowPlacement, SavedPlacementIsRestoredOnlyWhileItStillFits) {
    const std::vector<DisplayArea> two{{0, 0, 1366, 768}, {1366, 0, 1920, 1080}};
    // A rejected placement falls back to the first display, here 432 by 768 at x 467.
    const WindowPlacement fitted = PlaceWindow({two[0]}, std::nullopt, Portrait);
    struct Case {
        const char* name;
        WindowPlacement saved;
        WindowPlacement expected;
    };
    const Case cases[] = {
        {"inside the first display", {100, 50, 400, 700, false}, {100, 50, 400, 700, false}},
        {"inside the second, full screen", {1500, 10, 540, 960, true}, {1500, 10, 540, 960, true}},
        {"taller than the display now is: fitted anew, full screen kept",
         {100, 0, 540, 960, true},
         {fitted.x, fitted.y, fitted.width, fitted.height, true}},
        {"across both displays", {1200, 0, 400, 700, false}, fitted},
        {"off every display (one unplugged)", {4000, 0, 400, 700, false}, fitted},
        {"damaged: too small", {10, 10, 20, 30, false}, fitted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlaceWindow(two, c.saved, Portrait), c.expected);
    }
    // The title bar counts: a window whose frame would leave the top is fitted anew.
    EXPECT_EQ(PlaceWindow(two, WindowPlacement{100, 10, 400, 700, false}, Portrait, {30, 0, 0, 0}),
              PlaceWindow({two[0]}, std::nullopt, Portrait, {30, 0, 0, 0}));
}
