/*
 * Paints two white effect sprites pixel by pixel from coverage formulas. Each formula gives the
 * opacity at a pixel centre, the painter blends it into a transparent texture, and a wrapper turns
 * the whole texture into a sprite. The results are kept in statics, so the painting runs on first
 * use and callers share one sprite.
 */
#include "content/field/FieldSprites.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <glm/glm.hpp>

#include "engine/render/Texture.h"

namespace tovira::content {
namespace {

using Coverage = std::function<float(glm::vec2)>;  // 0…1 at a pixel centre

// Blends `c` over the texture wherever `coverage` is above 0.
void Paint(engine::Texture& t, glm::ivec2 origin, glm::ivec2 size, engine::Color c,
           const Coverage& coverage) {
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            // Coverage gets coordinates relative to the painted area, not the texture. Clamping
            // lets formulas run above 1 for a solid middle or below 0 outside the shape.
            const float a = std::clamp(coverage({x + 0.5f, y + 0.5f}), 0.0f, 1.0f) * c.a;
            if (a <= 0.0f) continue;
            const engine::Color under = t.GetPixel(origin.x + x, origin.y + y);
            // Standard over-blending: 0.5 painted on 0.5 gives 0.75. The colour is divided by this
            // result because the texture stores colours not multiplied by alpha.
            const float out = a + under.a * (1.0f - a);
            const glm::vec3 rgb =
                out > 0 ? (glm::vec3(c) * a + glm::vec3(under) * under.a * (1.0f - a)) / out : glm::vec3(c);
            t.SetPixel(origin.x + x, origin.y + y, engine::Color(rgb, out));
        }
}

std::shared_ptr<engine::Sprite> Whole(std::shared_ptr<engine::Texture> texture, float pixelsPerUnit) {
    auto s = std::make_shared<engine::Sprite>();
    // The name is read before the next line moves the texture pointer away; swapping the two would
    // dereference null.
    s->name = texture->name;
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

}  // namespace

std::shared_ptr<engine::Sprite> FieldSprites::Spark() {
    static const auto sprite = [] {
        // Clear pixels are white rather than black, so filtering at the soft edge does not darken
        // it.
        auto t = engine::Texture::Create("field-spark", 64, 64, engine::Color(1, 1, 1, 0));
        const glm::vec2 c{32, 32};
        Paint(*t, {0, 0}, {64, 64}, engine::colors::White, [&](glm::vec2 p) {
            const glm::vec2 d = glm::abs(p - c) / 30.0f;
            // Square roots pinch the shape into four points. Halfway along an axis the value is 1
            // - 0.71 = 0.29, nearly solid after tripling; at half on both axes it is negative, so
            // the diagonals stay empty.
            const float star = 1.0f - (std::sqrt(d.x) + std::sqrt(d.y));
            const float core = 1.0f - glm::length(p - c) / 12.0f;
            return std::max(star * 3.0f, core);
        });
        return Whole(t, 64.0f);
    }();
    return sprite;
}

std::shared_ptr<engine::Sprite> FieldSprites::Puff() {
    static const auto sprite = [] {
        auto t = engine::Texture::Create("field-puff", 64, 64, engine::Color(1, 1, 1, 0));
        const glm::vec2 c{32, 32};
        Paint(*t, {0, 0}, {64, 64}, engine::colors::White, [&](glm::vec2 p) {
            const float d = glm::length(p - c) / 30.0f;
            // The factor makes the middle solid out to about a fifth of the radius, and halfway
            // out coverage is 0.4. The cut at 1 is needed because the square would grow again
            // beyond the rim.
            return d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d) * 1.6f;
        });
        return Whole(t, 64.0f);
    }();
    return sprite;
}

}  // namespace tovira::content
