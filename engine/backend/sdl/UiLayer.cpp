#include "engine/backend/sdl/UiLayer.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include <glm/common.hpp>

namespace engine {
namespace {

class Hasher {
public:
    void Add(float v) { Add(std::bit_cast<std::uint32_t>(v)); }
    void Add(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) {
            hash_ ^= (v >> (8 * i)) & 0xFFu;
            hash_ *= 0x100000001B3ull;
        }
    }
    void Add(glm::vec2 v) {
        Add(v.x);
        Add(v.y);
    }
    void Add(glm::vec4 v) {
        for (int i = 0; i < 4; ++i) Add(v[i]);
    }
    std::uint64_t Hash() const { return hash_; }

private:
    std::uint64_t hash_ = 0xCBF29CE484222325ull;
};

std::uint64_t HashOf(const UiBatch::Quad& q) {
    Hasher h;
    for (const glm::vec2& c : q.corners) h.Add(c);
    for (const glm::vec2& l : q.local) h.Add(l);
    h.Add(q.uvRect);
    h.Add(q.color);
    h.Add(q.outline);
    h.Add(q.halfSize);
    h.Add(q.radius);
    h.Add(static_cast<std::uint32_t>(q.shape) | static_cast<std::uint32_t>(q.source) << 8);
    h.Add(q.texture);
    return h.Hash();
}

// The pixels the quad may touch, a pixel of its smooth edge around: x0, y0, x1, y1.
glm::ivec4 BoundsOf(const UiBatch::Quad& q, glm::ivec2 screen) {
    glm::vec2 lo = q.corners[0], hi = q.corners[0];
    for (const glm::vec2& c : q.corners) {
        lo = glm::min(lo, c);
        hi = glm::max(hi, c);
    }
    // Far outside (or not finite): nothing on the screen.
    const glm::vec2 limit = glm::vec2(screen) + 2.0f;
    lo = glm::clamp(lo, glm::vec2(-2.0f), limit);
    hi = glm::clamp(hi, glm::vec2(-2.0f), limit);
    if (!(lo.x < hi.x && lo.y < hi.y)) return glm::ivec4(0);
    const glm::ivec2 a = glm::max(glm::ivec2(glm::floor(lo)) - 1, glm::ivec2(0));
    const glm::ivec2 b = glm::min(glm::ivec2(glm::ceil(hi)) + 1, screen);
    if (a.x >= b.x || a.y >= b.y) return glm::ivec4(0);
    return {a.x, a.y, b.x, b.y};
}

bool Overlap(const glm::ivec4& a, const glm::ivec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// What a pixel of the quad costs next to one laid from the layer: a shape's edge and a
// glyph's coverage each cost about another texture read.
float CostOf(const UiBatch::Quad& q) {
    if (q.source == UiBatch::Source::Atlas) return 2.0f;
    return q.shape == UiBatch::Shape::Rectangle ? 1.0f : 1.5f;
}

}  // namespace

void UiLayer::Plan(const std::vector<UiBatch::Quad>& quads, glm::ivec2 screen, bool invalidate) {
    const bool wasHeld = held_;
    std::swap(seen_, seenBefore_);
    seen_.clear();
    inLayer_.assign(quads.size(), 0);
    live_.clear();
    layerHashes_.clear();
    float layerCost = 0.0f;
    for (std::size_t i = 0; i < quads.size(); ++i) {
        const std::uint64_t hash = HashOf(quads[i]);
        const auto before = std::lower_bound(seenBefore_.begin(), seenBefore_.end(), Seen{hash, 0});
        const int frames = before != seenBefore_.end() && before->hash == hash
                               ? std::min(before->frames + 1, MaxStableFrames)
                               : 1;
        seen_.push_back({hash, frames});
        const glm::ivec4 bounds = BoundsOf(quads[i], screen);
        if (bounds.z == 0) continue;  // off the screen: drawn with the others, costs nothing
        // What the held picture already has stays in it while it is the same: a longer wait
        // is for drawing a new picture, not for breaking the one that pays.
        bool stays = frames >= wait_ || (wasHeld && frames >= StableFrames &&
                                         std::binary_search(heldSorted_.begin(), heldSorted_.end(), hash));
        for (const glm::ivec4& l : live_)
            if (stays && Overlap(bounds, l)) stays = false;
        if (!stays) {
            live_.push_back(bounds);
            continue;
        }
        inLayer_[i] = 1;
        layerHashes_.push_back(hash);
        layerCost += CostOf(quads[i]) * static_cast<float>((bounds.z - bounds.x) * (bounds.w - bounds.y));
    }
    std::sort(seen_.begin(), seen_.end());

    used_ = false;
    redraw_ = false;
    bool changed = true;  // the held picture no longer holds what the layer would
    if (!layerHashes_.empty()) {
        changed = !held_ || heldHashes_ != layerHashes_;
        const bool same = !changed && !invalidate && heldScreen_ == screen;
        if (!same) Lay(quads, screen);
        float spanPixels = 0.0f;
        for (const glm::ivec4& s : spans_) spanPixels += static_cast<float>(s.z * s.w);
        // Laying the layer reads its picture once a pixel; worth it when its quads cost more,
        // and worth a picture the size of the screen (8 MiB at 1080×1920) only for an
        // interface that costs most of the screen's pixels: the title (about 0.8 screens) or a
        // dialog (2.4), not a play's counters and banners (under 0.6).
        const float screenPixels = static_cast<float>(screen.x) * static_cast<float>(screen.y);
        used_ = layerCost > 1.25f * spanPixels && layerCost >= MinScreenShare * screenPixels;
        if (used_ && !same) {
            redraw_ = true;
            held_ = true;
            heldHashes_ = layerHashes_;
            heldSorted_ = layerHashes_;
            std::sort(heldSorted_.begin(), heldSorted_.end());
            heldScreen_ = screen;
        } else if (!used_) {
            held_ = false;
        }
    }
    // A picture given up for what it holds is judged by how long it was laid; drawn again for
    // another size or for its textures, it is the same picture.
    if (wasHeld && (!used_ || changed)) {
        wait_ = life_ < StableFrames ? std::min(2 * wait_, MaxStableFrames) : wait_;
        life_ = 0;
    } else if (used_ && ++life_ >= wait_) {
        wait_ = StableFrames;
    }
    if (!used_) {
        std::fill(inLayer_.begin(), inLayer_.end(), 0);
        held_ = false;
        ++unused_;
    } else {
        unused_ = 0;
    }
}

void UiLayer::Lay(const std::vector<UiBatch::Quad>& quads, glm::ivec2 screen) {
    const glm::ivec2 tiles = (screen + (Tile - 1)) / Tile;
    tiles_.assign(static_cast<std::size_t>(tiles.x) * static_cast<std::size_t>(tiles.y), 0);
    for (std::size_t i = 0; i < quads.size(); ++i) {
        if (!inLayer_[i]) continue;
        const glm::ivec4 b = BoundsOf(quads[i], screen);
        for (int y = b.y / Tile; y <= (b.w - 1) / Tile; ++y)
            for (int x = b.x / Tile; x <= (b.z - 1) / Tile; ++x)
                tiles_[static_cast<std::size_t>(y) * static_cast<std::size_t>(tiles.x) +
                       static_cast<std::size_t>(x)] = 1;
    }
    // Runs of marked squares along each row, cut to the screen.
    spans_.clear();
    for (int y = 0; y < tiles.y; ++y) {
        for (int x = 0; x < tiles.x;) {
            if (!tiles_[static_cast<std::size_t>(y) * static_cast<std::size_t>(tiles.x) +
                        static_cast<std::size_t>(x)]) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < tiles.x && tiles_[static_cast<std::size_t>(y) * static_cast<std::size_t>(tiles.x) +
                                         static_cast<std::size_t>(x)])
                ++x;
            const int x0 = first * Tile, y0 = y * Tile;
            spans_.push_back(
                {x0, y0, std::min(x * Tile, screen.x) - x0, std::min((y + 1) * Tile, screen.y) - y0});
        }
    }
}

}  // namespace engine
