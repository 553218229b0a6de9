#pragma once

#include <cstdint>
#include <vector>

namespace tovira::content {

/// The game's icon, drawn by the painter: the ship cutting through the sea at dusk, on a
/// rounded square. `size` × `size` RGBA8 pixels, rows from the top (as window icons and PNG
/// files take them); `size` is clamped to 16 … 1024.
std::vector<std::uint8_t> PaintAppIcon(int size);

}  // namespace tovira::content
