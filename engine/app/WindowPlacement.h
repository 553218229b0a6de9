#pragma once

#include <optional>
#include <vector>

namespace engine {

/// Where a window stands on the desktop: its top-left corner and size in the desktop's
/// points (y down, as the desktop counts), and whether it fills its display.
struct WindowPlacement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool fullscreen = false;

    bool operator==(const WindowPlacement&) const = default;
};

/// A display's usable area (without panels and docks), in the same points.
struct DisplayArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

/// The window manager's frame around the picture (title bar, borders), in points.
struct WindowFrame {
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

/// The smallest window that is still worth restoring; a saved one smaller than this is
/// damage, not a choice.
inline constexpr int SmallestWindowSide = 160;

/// Where the window opens: the saved placement when it still lies whole inside one display's
/// usable area, else the largest window of `aspect` (width / height) that fits the first
/// display's usable area with its frame, centred in it. The full-screen choice is kept either
/// way. Positions are the picture's (SDL's), inside the frame.
WindowPlacement PlaceWindow(const std::vector<DisplayArea>& displays,
                            const std::optional<WindowPlacement>& saved, float aspect,
                            WindowFrame frame = {});

}  // namespace engine
