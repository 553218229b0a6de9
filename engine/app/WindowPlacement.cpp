/*
 * Reuses a saved placement if it is big enough and fits a display with its frame, and otherwise
 * computes a centred one on the first display. Every position is the picture's, so the frame is
 * added outwards when testing and inwards when placing.
 */
#include "engine/app/WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// The picture with its frame lies whole in the area.
bool Inside(const WindowPlacement& w, const DisplayArea& d, const WindowFrame& f) {
    return w.x - f.left >= d.x && w.y - f.top >= d.y && w.x + w.width + f.right <= d.x + d.width &&
           w.y + w.height + f.bottom <= d.y + d.height;
}

}  // namespace

WindowPlacement PlaceWindow(const std::vector<DisplayArea>& displays,
                            const std::optional<WindowPlacement>& saved, float aspect, WindowFrame frame) {
    WindowPlacement placed;
    // Set before the fit test so that the choice outlives a rejected position.
    placed.fullscreen = saved && saved->fullscreen;
    if (saved && saved->width >= SmallestWindowSide && saved->height >= SmallestWindowSide)
        for (const DisplayArea& d : displays)
            if (Inside(*saved, d, frame)) {
                placed = *saved;
                return placed;
            }
    // Written as a negation so that NaN also falls back to 9:16.
    if (!(aspect > 0.01f && aspect < 100.0f)) aspect = 9.0f / 16.0f;
    // With no display known, the size of a phone held upright.
    const DisplayArea d = displays.empty() ? DisplayArea{0, 0, 540, 960} : displays.front();
    const int roomW = std::max(d.width - frame.left - frame.right, SmallestWindowSide);
    const int roomH = std::max(d.height - frame.top - frame.bottom, SmallestWindowSide);
    int height = roomH;
    // Tries full height first, then lets width decide. Aspect 2 in a frameless 1000 by 800 area
    // gives 1600 by 800, too wide, so it becomes 1000 by 500 at y offset 150.
    int width = static_cast<int>(std::floor(static_cast<float>(height) * aspect));
    if (width > roomW) {
        width = roomW;
        height = static_cast<int>(std::floor(static_cast<float>(width) / aspect));
    }
    placed.width = width;
    placed.height = height;
    placed.x = d.x + frame.left + std::max((roomW - width) / 2, 0);
    placed.y = d.y + frame.top + std::max((roomH - height) / 2, 0);
    return placed;
}

}  // namespace engine
