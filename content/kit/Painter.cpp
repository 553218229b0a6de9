/*
 * Rasterises shapes on the CPU into an array of colours and copies the result into a texture. Each
 * shape works out how much of a pixel it covers and hands that share to `Over`, which does the
 * blending and drops pixels outside the picture. Circles, rings and glows go through `Shade` with
 * a coverage function; lines share the distance buffer in `Strokes`; polygons count samples.
 * Shapes stack in the order of the calls.
 */
#include "content/kit/Painter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>
#include <glm/vec3.hpp>

namespace tovira::content {
namespace {

// Projects `p` onto the line and clamps to the ends, which is what gives strokes their round caps.
// When `a` equals `b` the result is the distance to that point, without a division by zero.
float SegmentDistance(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// A pixel half inside an edge is half covered.
float EdgeCoverage(float signedInside) { return std::clamp(signedInside + 0.5f, 0.0f, 1.0f); }

}  // namespace

Painter::Painter(int width, int height, engine::Color fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {}

// Source-over blending with colours that are not premultiplied, hence the division by `outA`.
// Half-covered opaque red over a fully transparent white pixel gives a = 0.5 and outA = 0.5, and
// the colour stays pure red, since the white counts with its alpha of 0. Over opaque black the
// same red gives outA = 1 and red 0.5.
void Painter::Over(int x, int y, engine::Color c, float coverage) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    const float a = std::clamp(c.a * coverage, 0.0f, 1.0f);
    if (a <= 0.0f) return;
    engine::Color& d = pixels_[Index(x, y)];
    const float outA = a + d.a * (1.0f - a);
    if (outA <= 0.0f) return;
    const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.a * (1.0f - a)) / outA;
    d = engine::Color(rgb, outA);
}

// The box is widened by a pixel on each side, because soft edges reach half a pixel past the
// shape, and then cut to the picture. `coverage` is asked at pixel centres, so pixel 3 is sampled
// at 3.5.
template <class Fn>
void Painter::Shade(glm::vec2 lo, glm::vec2 hi, engine::Color c, Fn&& coverage) {
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x)) - 1);
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y)) - 1);
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(hi.x)) + 1);
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(hi.y)) + 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float k = coverage(glm::vec2(x + 0.5f, y + 0.5f));
            if (k > 0.0f) Over(x, y, c, k);
        }
}

// With a radius of 10, a pixel centre 10.25 away gets 10 − 10.25 + 0.5 = 0.25 of the colour.
void Painter::FillCircle(glm::vec2 centre, float radius, engine::Color c) {
    Shade(centre - radius, centre + radius, c,
          [&](glm::vec2 p) { return EdgeCoverage(radius - glm::length(p - centre)); });
}

// `radius` runs to the middle of the band, which extends half of `width` to either side. For
// radius 10 and width 4, full cover ends at distance 11.5 and the colour is gone at 12.5.
void Painter::Ring(glm::vec2 centre, float radius, float width, engine::Color c) {
    const float outer = radius + width * 0.5f;
    Shade(centre - outer, centre + outer, c, [&](glm::vec2 p) {
        return EdgeCoverage(width * 0.5f - std::abs(glm::length(p - centre) - radius));
    });
}

void Painter::Line(glm::vec2 a, glm::vec2 b, float radius, engine::Color c) { Polyline({a, b}, radius, c); }

void Painter::Polyline(const std::vector<glm::vec2>& points, float radius, engine::Color c) {
    Strokes({points}, radius, c);
}

// Finds the nearest stroke for each pixel first and blends afterwards, so that a translucent
// colour does not darken where segments meet or cross. The buffer takes one float per pixel of the
// clipped bounding box.
void Painter::Strokes(const std::vector<std::vector<glm::vec2>>& strokes, float radius, engine::Color c) {
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const auto& s : strokes)
        for (glm::vec2 p : s) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
    // Without a single point the bounds keep their inverted start values, and there is nothing to
    // draw.
    if (lo.x > hi.x) return;
    // Coverage ends at `radius` + 0.5; the rest of the margin keeps the soft edge inside the box
    // after rounding.
    const float reach = radius + 1.0f;
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x - reach)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y - reach)));
    const int x1 = std::min(width_ - 1, static_cast<int>(std::ceil(hi.x + reach)));
    const int y1 = std::min(height_ - 1, static_cast<int>(std::ceil(hi.y + reach)));
    // Shapes wholly outside the picture end here, before a negative width could turn into a huge
    // buffer size.
    if (x0 > x1 || y0 > y1) return;
    // The nearest distance to any segment, gathered segment by segment over the pixels each
    // can reach, then turned into coverage once per pixel.
    const int w = x1 - x0 + 1;
    std::vector<float> nearest(static_cast<std::size_t>(w) * (y1 - y0 + 1),
                               std::numeric_limits<float>::max());
    auto segment = [&](glm::vec2 a, glm::vec2 b) {
        const glm::vec2 slo = glm::min(a, b) - reach, shi = glm::max(a, b) + reach;
        for (int y = std::max(y0, static_cast<int>(std::floor(slo.y)));
             y <= std::min(y1, static_cast<int>(std::ceil(shi.y))); ++y)
            for (int x = std::max(x0, static_cast<int>(std::floor(slo.x)));
                 x <= std::min(x1, static_cast<int>(std::ceil(shi.x))); ++x) {
                float& d = nearest[static_cast<std::size_t>(y - y0) * w + (x - x0)];
                d = std::min(d, SegmentDistance(glm::vec2(x + 0.5f, y + 0.5f), a, b));
            }
    };
    for (const auto& s : strokes) {
        // A stroke of one point has no segment of its own, so it is drawn as a round dot.
        if (s.size() == 1) segment(s[0], s[0]);
        for (std::size_t i = 1; i < s.size(); ++i) segment(s[i - 1], s[i]);
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float d = nearest[static_cast<std::size_t>(y - y0) * w + (x - x0)];
            // Pixels that no segment visited still hold the maximum float and are skipped here.
            if (d < reach) Over(x, y, c, EdgeCoverage(radius - d));
        }
}

// Crossings are paired in sorted order, which is the even-odd rule: winding does not matter, and
// an area the outline encloses twice is left open. The last point is joined to the first, so
// callers need not repeat it.
void Painter::FillPolygon(const std::vector<glm::vec2>& points, engine::Color c) {
    if (points.size() < 3) return;
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (glm::vec2 p : points) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Scan lines, four per pixel row, each crossing the outline at sorted points; a pixel's
    // coverage is the share of its 4 × 4 samples that fall between pairs of crossings.
    constexpr int S = 4;
    const int x0 = std::max(0, static_cast<int>(std::floor(lo.x))),
              x1 = std::min(width_ - 1, static_cast<int>(std::ceil(hi.x)));
    const int y0 = std::max(0, static_cast<int>(std::floor(lo.y))),
              y1 = std::min(height_ - 1, static_cast<int>(std::ceil(hi.y)));
    if (x0 > x1 || y0 > y1) return;
    std::vector<int> samples(static_cast<std::size_t>(x1 - x0 + 1));
    std::vector<float> crossings;
    for (int y = y0; y <= y1; ++y) {
        std::fill(samples.begin(), samples.end(), 0);
        for (int sy = 0; sy < S; ++sy) {
            const float qy = y + (sy + 0.5f) / S;
            crossings.clear();
            for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                const glm::vec2 a = points[i], b = points[j];
                // Counting an end as above only when it is strictly greater makes a vertex on the
                // scan line count consistently for both of its edges, so crossings come in pairs.
                // Horizontal edges never pass the test, which also keeps the division below from
                // being by zero.
                if ((a.y > qy) != (b.y > qy))
                    crossings.push_back(a.x + (b.x - a.x) * (qy - a.y) / (b.y - a.y));
            }
            std::sort(crossings.begin(), crossings.end());
            for (std::size_t k = 0; k + 1 < crossings.size(); k += 2)
                for (int x = std::max(x0, static_cast<int>(std::floor(crossings[k])));
                     x <= std::min(x1, static_cast<int>(std::floor(crossings[k + 1]))); ++x)
                    for (int sx = 0; sx < S; ++sx) {
                        const float qx = x + (sx + 0.5f) / S;
                        // Half open, so two polygons that share an edge do not both claim a sample
                        // lying on it. With crossings at 2.3 and 5.0, pixel 2 has samples at
                        // 2.125, 2.375, 2.625 and 2.875, of which three count; if all four scan
                        // lines agree, its coverage is 12/16 = 0.75.
                        if (qx >= crossings[k] && qx < crossings[k + 1])
                            ++samples[static_cast<std::size_t>(x - x0)];
                    }
        }
        for (int x = x0; x <= x1; ++x)
            if (const int n = samples[static_cast<std::size_t>(x - x0)])
                Over(x, y, c, n / static_cast<float>(S * S));
    }
}

void Painter::Glow(glm::vec2 centre, float radius, engine::Color c, float power) {
    Shade(centre - radius, centre + radius, c, [&](glm::vec2 p) {
        const float t = 1.0f - glm::length(p - centre) / radius;
        // The test keeps `pow` away from negative bases, which give NaN for fractional powers.
        // Halfway out, a power of 2 leaves 0.25 of the alpha.
        return t > 0.0f ? std::pow(t, power) : 0.0f;
    });
}

void Painter::Multiply(engine::Color c) {
    for (auto& p : pixels_) p *= c;
}

// Copies the pixels row by row without flipping, so the painter can go on drawing afterwards
// without touching the texture.
std::shared_ptr<engine::Texture> Painter::ToTexture(std::string name, bool repeat) const {
    auto texture = engine::Texture::Create(std::move(name), width_, height_, engine::colors::Clear);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) texture->SetPixel(x, y, pixels_[Index(x, y)]);
    texture->wrap = repeat ? engine::Texture::Wrap::Repeat : engine::Texture::Wrap::Clamp;
    return texture;
}

// Returns one point more than there are steps, both ends included: 0 to 90 degrees in 2 steps
// gives 0, 45 and 90. A `steps` below 1 counts as 1, which avoids dividing by zero. With unequal
// radii the angle is the ellipse's parameter, not the direction seen from the centre.
std::vector<glm::vec2> Painter::Arc(glm::vec2 centre, glm::vec2 radii, float fromDegrees, float toDegrees,
                                    int steps) {
    std::vector<glm::vec2> out;
    const int n = std::max(steps, 1);
    for (int i = 0; i <= n; ++i) {
        const float a = glm::radians(fromDegrees + (toDegrees - fromDegrees) * static_cast<float>(i) / n);
        out.push_back(centre + radii * glm::vec2(std::cos(a), std::sin(a)));
    }
    return out;
}

}  // namespace tovira::content
