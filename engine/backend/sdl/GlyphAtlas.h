#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace engine {

/// Coverage bitmaps of glyphs (one byte per channel) packed on shelves in a single picture,
/// which grows (doubling) when it fills. Places already given keep their pixel position when it grows, so
/// users keep pixel coordinates and divide by the current size when they draw.
class GlyphAtlas {
public:
    explicit GlyphAtlas(int initialSize = 512, int maxSize = 4096, int channels = 1);

    /// Copies a `size` bitmap (rows from the top, `pitch` bytes apart, `Channels()` bytes a
    /// pixel) in with a free pixel around it; false when it does not fit even at the largest size.
    bool Insert(glm::ivec2 size, const std::uint8_t* rows, int pitch, glm::ivec2& at);
    /// Forgets every glyph; the generation changes so that holders of places can tell.
    void Clear();

    glm::ivec2 Size() const { return size_; }
    int Channels() const { return channels_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    std::uint32_t Generation() const { return generation_; }

    /// Rows changed since the last `TakeDirty`, [first, last); empty when none. The whole
    /// picture counts as changed after it grew.
    struct Dirty {
        int first = 0, last = 0;
        bool resized = false;
    };
    Dirty TakeDirty();

private:
    struct Shelf {
        int y, height, x;
    };
    bool Grow();

    glm::ivec2 size_;
    int maxSize_;
    int channels_;
    std::vector<std::uint8_t> pixels_;
    std::vector<Shelf> shelves_;
    int nextShelfY_ = 0;
    Dirty dirty_;
    std::uint32_t generation_ = 1;
};

}  // namespace engine
