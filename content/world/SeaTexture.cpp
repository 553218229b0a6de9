#include "content/world/SeaTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/common.hpp>

#include "content/kit/ContentCache.h"

namespace tovira::content {
namespace {

// Value noise on a lattice that wraps every `period` cells, so the picture tiles.
class TilingNoise {
public:
    TilingNoise(int period, std::uint32_t seed)
        : period_(period), values_(static_cast<std::size_t>(period) * period) {
        // Adding 1 keeps a seed of 0 from giving a zero state, in which the xorshift below would
        // stay forever.
        std::uint32_t s = seed * 2654435761u + 1u;
        for (auto& v : values_) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            v = static_cast<float>(s & 0xffffff) / static_cast<float>(0xffffff);
        }
    }
    // u, v in 0…1 of the picture.
    float At(float u, float v) const {
        const float x = u * period_, y = v * period_;
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        // Easing the fractions flattens the slope at the lattice points, so cell edges don't show
        // as creases.
        const float fx = Smooth(x - x0), fy = Smooth(y - y0);
        const float a = Cell(x0, y0), b = Cell(x0 + 1, y0), c = Cell(x0, y0 + 1), d = Cell(x0 + 1, y0 + 1);
        return glm::mix(glm::mix(a, b, fx), glm::mix(c, d, fx), fy);
    }

private:
    static float Smooth(float t) { return t * t * (3.0f - 2.0f * t); }
    float Cell(int x, int y) const {
        // In the last cell x0 + 1 equals the period and wraps to 0, which joins the right edge to
        // the left. The second modulo is for negative input, whose remainder is negative in C++.
        x = ((x % period_) + period_) % period_;
        y = ((y % period_) + period_) % period_;
        return values_[static_cast<std::size_t>(y) * period_ + x];
    }
    int period_;
    std::vector<float> values_;
};

// Gives 1 at the centre, 0.5 at half the width and 0 from the full width outwards, on either side.
float Band(float h, float centre, float width) {
    const float d = std::abs(h - centre) / width;
    return d >= 1.0f ? 0.0f : 1.0f - d * d * (3.0f - 2.0f * d);
}

std::shared_ptr<engine::Texture> Make(const char* name, float chop, std::uint32_t seed) {
    constexpr int N = SeaTexture::Size;
    constexpr float TwoPi = 6.2831853f;
    const TilingNoise coarse(4, seed), mid(8, seed + 1), fine(16, seed + 2), grain(64, seed + 3);
    auto texture = engine::Texture::Create(name, N, N);
    for (int y = 0; y < N; ++y)
        for (int x = 0; x < N; ++x) {
            const float u = (x + 0.5f) / N, v = (y + 0.5f) / N;
            // Warped swells across the course (along x), whole periods so they tile.
            const float warp = (coarse.At(u, v) - 0.5f) * 0.9f + (mid.At(u, v) - 0.5f) * 0.35f * chop;
            const float swell =
                0.5f + 0.5f * std::sin(TwoPi * (3.0f * v + warp) + 0.6f * std::sin(TwoPi * u * 2.0f));
            const float h = 0.62f * swell + 0.28f * mid.At(u, v) + 0.1f * fine.At(u, v) * (0.6f + chop);
            float shade = 0.74f + 0.16f * (h - 0.5f);
            // Light crest lines and a darker trough line: the cartoon wave marks.
            const float crest = Band(h, 0.78f, 0.035f + 0.02f * chop);
            const float trough = Band(h, 0.3f, 0.05f);
            shade += 0.26f * crest - 0.07f * trough;
            shade += (grain.At(u, v) - 0.5f) * 0.05f;
            const float foam = std::clamp(crest * (fine.At(u, v) * 1.6f - 0.3f) * chop, 0.0f, 1.0f);
            const float s = std::clamp(shade, 0.0f, 1.0f);
            // A hint of green in the troughs, white at the crests; the material gives the hue.
            texture->SetPixel(
                x, y, glm::mix(engine::Color(s * 0.96f, s, s * 0.98f, 1.0f), engine::Color(1.0f), foam));
        }
    texture->wrap = engine::Texture::Wrap::Repeat;
    // Seen minified over most of the screen, and the sea is most of a play's pixels.
    texture->filter = engine::Texture::Filter::NearestMipmap;
    return texture;
}

}  // namespace

std::shared_ptr<engine::Texture> SeaTexture::Calm() {
    return ContentCache::Get<engine::Texture>("texture/sea-calm", [] { return Make("sea-calm", 0.3f, 11); });
}

std::shared_ptr<engine::Texture> SeaTexture::Rough() {
    return ContentCache::Get<engine::Texture>("texture/sea-rough",
                                              [] { return Make("sea-rough", 1.0f, 29); });
}

}  // namespace tovira::content
