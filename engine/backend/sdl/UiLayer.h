#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/backend/sdl/UiBatch.h"

namespace engine {

/// The part of the user interface that stays as it was, drawn once into a picture of its own
/// and laid over the world each frame: a software rasteriser then pays the panels' shaders,
/// their glyphs and the panels under them only when something on them changes. A quad joins
/// the layer once it has been drawn the same for `StableFrames` frames in a row and nothing
/// drawn every frame lies under it (the layer goes under all of those, so a quad that covers
/// one of them keeps being drawn every frame). The layer's picture is drawn again whenever its
/// quads change.
class UiLayer {
public:
    /// Half a second at 60 frames: a screen that has just come in, or something that changes
    /// a few times a second, is not drawn twice for nothing.
    static constexpr int StableFrames = 30;
    /// The side of the squares in which the layer is laid over the screen.
    static constexpr int Tile = 32;
    /// The least cost of the layer's quads, as a share of the screen's pixels, that pays for
    /// its picture.
    static constexpr float MinScreenShare = 0.7f;
    /// A picture that had to be drawn again, or let go, within `StableFrames` of being drawn
    /// did not pay for itself: the quads must then stay the same twice as long before the
    /// next one, up to `MaxStableFrames`; a picture kept as long as it was waited for makes
    /// it `StableFrames` again. A screen that changes every half second (arrows tapped through the ships)
    /// would otherwise draw a picture the size of the screen for two frames of use each time.
    static constexpr int MaxStableFrames = 16 * StableFrames;

    /// Plans this frame from its quads in drawing order, for a target of `screen` pixels.
    /// `invalidate`: the pixels of the textures the quads use may have changed.
    void Plan(const std::vector<UiBatch::Quad>& quads, glm::ivec2 screen, bool invalidate);

    /// The quad belongs to the layer (drawn from its picture), not to this frame's own draws.
    bool InLayer(std::size_t quad) const { return quad < inLayer_.size() && inLayer_[quad] != 0; }
    /// The layer is used this frame: it has quads and laying it costs less than drawing them.
    bool Used() const { return used_; }
    /// The layer's quads are not those its picture holds: draw them into it again.
    bool Redraw() const { return redraw_; }
    /// The screen rectangles (x, y, width, height; y up) that hold the layer's pixels, apart.
    const std::vector<glm::ivec4>& Spans() const { return spans_; }
    /// Frames in a row without a layer (to let its picture go).
    int FramesUnused() const { return unused_; }
    /// Frames the quads must now stay the same to join the layer.
    int FramesToJoin() const { return wait_; }

private:
    struct Seen {
        std::uint64_t hash;
        int frames;
        bool operator<(const Seen& o) const { return hash < o.hash; }
    };
    void Lay(const std::vector<UiBatch::Quad>& quads, glm::ivec2 screen);

    std::vector<Seen> seen_, seenBefore_;  // sorted by hash
    std::vector<std::uint8_t> inLayer_;
    std::vector<glm::ivec4> live_;  // bounds of this frame's own draws: x0, y0, x1, y1
    std::vector<std::uint64_t> layerHashes_, heldHashes_, heldSorted_;
    glm::ivec2 heldScreen_{0};
    std::vector<glm::ivec4> spans_;
    std::vector<std::uint8_t> tiles_;
    bool used_ = false, redraw_ = false, held_ = false;
    int unused_ = 0;
    int wait_ = StableFrames;
    int life_ = 0;  // frames the held picture has been laid since it was drawn
};

}  // namespace engine
