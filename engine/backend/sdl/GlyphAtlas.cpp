/*
 * Packs glyph bitmaps into horizontal shelves and tracks which rows have changed. Insert picks or
 * opens a shelf, and when neither works it calls Grow and searches again until the bitmap is
 * placed or the limit is reached. Each copy widens the dirty row range, which TakeDirty hands over
 * and resets.
 */
#include "engine/backend/sdl/GlyphAtlas.h"

#include <algorithm>
#include <cstring>

namespace engine {
namespace {
constexpr int Padding = 1;  // keeps linear filtering from reaching a neighbour
}

GlyphAtlas::GlyphAtlas(int initialSize, int maxSize, int channels)
    : size_(initialSize, initialSize),
      maxSize_(std::max(maxSize, initialSize)),
      channels_(channels),
      pixels_(static_cast<std::size_t>(initialSize) * static_cast<std::size_t>(initialSize) *
                  static_cast<std::size_t>(channels),
              0) {
    // Makes the first TakeDirty report every row, although nothing has been inserted yet.
    dirty_.resized = true;
}

void GlyphAtlas::Clear() {
    std::fill(pixels_.begin(), pixels_.end(), std::uint8_t{0});
    shelves_.clear();
    nextShelfY_ = 0;
    dirty_ = {0, size_.y, true};
    ++generation_;
}

// Doubles the height up to the limit before touching the width: 512×512 with a limit of 4096
// becomes 512×1024, and turns 1024 wide only after 512×4096.
bool GlyphAtlas::Grow() {
    glm::ivec2 next = size_;
    if (size_.y < maxSize_)
        next.y *= 2;
    else if (size_.x < maxSize_)
        next.x *= 2;
    else
        return false;
    const auto c = static_cast<std::size_t>(channels_);
    const auto nextRow = static_cast<std::size_t>(next.x) * c, row = static_cast<std::size_t>(size_.x) * c;
    std::vector<std::uint8_t> grown(nextRow * static_cast<std::size_t>(next.y), 0);
    // Copied row by row because a wider picture has a longer stride; each pixel keeps its column
    // and row.
    for (std::size_t y = 0; y < static_cast<std::size_t>(size_.y); ++y)
        std::memcpy(&grown[y * nextRow], &pixels_[y * row], row);
    pixels_.swap(grown);
    size_ = next;
    dirty_.resized = true;
    return true;
}

bool GlyphAtlas::Insert(glm::ivec2 size, const std::uint8_t* rows, int pitch, glm::ivec2& at) {
    const int w = size.x + Padding, h = size.y + Padding;
    // Refused before the loop, since an oversized bitmap would otherwise grow the picture to its
    // limit first.
    if (size.x <= 0 || size.y <= 0 || w > maxSize_ || h > maxSize_) return false;
    for (;;) {
        // The lowest shelf that fits without wasting much height, else a new one.
        Shelf* best = nullptr;
        // For a padded height of 12, shelves 12 to 18 pixels high qualify.
        for (Shelf& s : shelves_)
            if (s.height >= h && s.height <= h + h / 3 + 2 && s.x + w <= size_.x &&
                (!best || s.height < best->height))
                best = &s;
        if (!best && nextShelfY_ + h <= size_.y && w <= size_.x) {
            shelves_.push_back({nextShelfY_, h, 0});
            nextShelfY_ += h;
            best = &shelves_.back();
        }
        if (best) {
            at = {best->x, best->y};
            best->x += w;
            const auto c = static_cast<std::size_t>(channels_), width = static_cast<std::size_t>(size_.x);
            for (int y = 0; y < size.y; ++y)
                std::memcpy(
                    &pixels_[(static_cast<std::size_t>(at.y + y) * width + static_cast<std::size_t>(at.x)) *
                             c],
                    rows + static_cast<std::ptrdiff_t>(y) * pitch, static_cast<std::size_t>(size.x) * c);
            // Equal bounds mean an empty range; merging with its 0 would stretch the range to the
            // top row.
            if (dirty_.first == dirty_.last)
                dirty_.first = at.y, dirty_.last = at.y + size.y;
            else
                dirty_.first = std::min(dirty_.first, at.y),
                dirty_.last = std::max(dirty_.last, at.y + size.y);
            return true;
        }
        if (!Grow()) return false;
    }
}

GlyphAtlas::Dirty GlyphAtlas::TakeDirty() {
    Dirty d = dirty_;
    if (d.resized) d.first = 0, d.last = size_.y;
    dirty_ = {};
    return d;
}

}  // namespace engine
