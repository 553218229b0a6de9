/*
 * Paints the icon in layers, from the background up: a rounded square of sky and sea, the sun and
 * swell, the wake, then the ship. Shapes are given on a 100-unit square and scaled to the pixel
 * size. At the end the picture is turned upside down into bytes, since the painter counts rows
 * from the bottom.
 */
#include "content/kit/AppIcon.h"

#include <algorithm>
#include <cmath>

#include <glm/common.hpp>

#include "content/kit/Painter.h"

namespace tovira::content {

std::vector<std::uint8_t> PaintAppIcon(int size) {
    // The result has the clamped size, not the one asked for: 8 gives 16 × 16 × 4 = 1024 bytes.
    size = std::clamp(size, 16, 1024);
    const float s = static_cast<float>(size);
    Painter p(size, size);
    // Work on a 100-unit square; the painter's y grows upwards.
    auto at = [s](float x, float y) { return glm::vec2(x, y) * (s / 100.0f); };
    const float corner = 18.0f;
    const auto sea = engine::Rgb(18, 74, 128);
    const auto deep = engine::Rgb(8, 36, 76);
    const auto skyLow = engine::Rgb(255, 170, 96);
    const auto skyHigh = engine::Rgb(90, 150, 220);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const glm::vec2 u = (glm::vec2(x, y) + 0.5f) * (100.0f / s);
            // Coverage of the rounded square, softened over one pixel.
            const glm::vec2 q = glm::max(glm::abs(u - 50.0f) - (50.0f - corner), 0.0f);
            const float outside = std::sqrt(q.x * q.x + q.y * q.y) - corner;
            // `outside` is the distance past the rounded edge, in units: 0 at (100, 50), about 7.5
            // at the corner (100, 100). Scaled to pixels, it gives full coverage half a pixel
            // inside the edge, half on it and none half a pixel outside.
            const float coverage = std::clamp(0.5f - outside * s / 100.0f, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            engine::Color c;
            if (u.y > 58.0f) {
                const float t = (u.y - 58.0f) / 42.0f;
                c = skyLow + (skyHigh - skyLow) * t;
            } else {
                const float t = u.y / 58.0f;
                c = deep + (sea - deep) * t;
            }
            c.a = 1;
            p.Over(x, y, c, coverage);
        }
    // The setting sun on the horizon, and the sea's swell.
    p.FillCircle(at(72, 60), s * 0.11f, engine::Rgb(255, 224, 150));
    for (float y : {48.0f, 36.0f})
        p.Strokes({{at(10, y), at(24, y + 2), at(38, y)}, {at(62, y), at(76, y + 2), at(90, y)}}, s * 0.012f,
                  engine::Rgb(120, 190, 235, 160));
    // The wake behind the ship, then the ship pointing up the course.
    p.Strokes({{at(41, 30), at(33, 20), at(20, 12)}, {at(59, 30), at(67, 20), at(80, 12)}}, s * 0.018f,
              engine::Rgb(230, 245, 255, 150));
    p.Strokes({{at(44, 24), at(50, 16), at(56, 24)}}, s * 0.014f, engine::Rgb(230, 245, 255, 110));
    p.FillPolygon({at(50, 82), at(62, 52), at(60, 24), at(40, 24), at(38, 52)}, engine::Rgb(240, 240, 236));
    p.FillPolygon({at(50, 72), at(56, 52), at(55, 34), at(45, 34), at(44, 52)}, engine::Rgb(214, 52, 48));
    p.FillCircle(at(50, 50), s * 0.045f, engine::Rgb(40, 40, 52));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const engine::Color c = p.At(x, size - 1 - y);
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(y) * size + x) * 4];
            // Clamping comes before the cast, because a value above 255 would wrap round in a
            // byte.
            for (int i = 0; i < 4; ++i)
                out[i] = static_cast<std::uint8_t>(std::lround(std::clamp(c[i], 0.0f, 1.0f) * 255.0f));
        }
    return pixels;
}

}  // namespace tovira::content
