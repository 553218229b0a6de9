#include "content/field/FieldSprites.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>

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
            const float a = std::clamp(coverage({x + 0.5f, y + 0.5f}), 0.0f, 1.0f) * c.a;
            if (a <= 0.0f) continue;
            const engine::Color under = t.GetPixel(origin.x + x, origin.y + y);
            const float out = a + under.a * (1.0f - a);
            const glm::vec3 rgb =
                out > 0 ? (glm::vec3(c) * a + glm::vec3(under) * under.a * (1.0f - a)) / out : glm::vec3(c);
            t.SetPixel(origin.x + x, origin.y + y, engine::Color(rgb, out));
        }
}

// Distance from p to the segment ab.
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
    const glm::vec2 ab = b - a;
    const float h = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - a - ab * h);
}

std::shared_ptr<engine::Sprite> Whole(std::shared_ptr<engine::Texture> texture, float pixelsPerUnit) {
    auto s = std::make_shared<engine::Sprite>();
    s->name = texture->name;
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

// Segments a–g of a seven-segment figure, as lit per digit.
constexpr std::array<const char*, 10> Lit{"abcdef", "bc",     "abdeg", "abcdg",   "bcfg",
                                          "acdfg",  "acdefg", "abc",   "abcdefg", "abcdfg"};

}  // namespace

const std::vector<std::shared_ptr<engine::Sprite>>& FieldSprites::Digits() {
    static const std::vector<std::shared_ptr<engine::Sprite>> digits = [] {
        constexpr int W = 40, H = 60;
        auto texture = engine::Texture::Create("field-digits", W * 10, H, engine::Color(1, 1, 1, 0));
        // Segment ends in a cell, y up: a top, b top right, c bottom right, d bottom, e bottom
        // left, f top left, g middle.
        const float l = 10, r = 30, top = 50, mid = 30, bottom = 10;
        const std::array<std::pair<glm::vec2, glm::vec2>, 7> segments{{{{l, top}, {r, top}},
                                                                       {{r, top}, {r, mid}},
                                                                       {{r, mid}, {r, bottom}},
                                                                       {{l, bottom}, {r, bottom}},
                                                                       {{l, mid}, {l, bottom}},
                                                                       {{l, top}, {l, mid}},
                                                                       {{l, mid}, {r, mid}}}};
        std::vector<std::shared_ptr<engine::Sprite>> out;
        for (int d = 0; d < 10; ++d) {
            const std::string lit = Lit[static_cast<std::size_t>(d)];
            auto distance = [&](glm::vec2 p) {
                float best = 1e9f;
                for (char s : lit) {
                    const auto& seg = segments[static_cast<std::size_t>(s - 'a')];
                    best = std::min(best, Segment(p, seg.first, seg.second));
                }
                return best;
            };
            const glm::ivec2 origin{d * W, 0};
            Paint(*texture, origin, {W, H}, engine::Color(0.05f, 0.05f, 0.1f, 0.85f),
                  [&](glm::vec2 p) { return 8.5f - distance(p); });
            Paint(*texture, origin, {W, H}, engine::colors::White,
                  [&](glm::vec2 p) { return 5.0f - distance(p); });
            auto s = std::make_shared<engine::Sprite>();
            s->name = "digit" + std::to_string(d);
            s->texture = texture;
            s->uvRect = {static_cast<float>(d) / 10.0f, 0.0f, 0.1f, 1.0f};
            s->pixelsPerUnit = 80.0f;
            out.push_back(std::move(s));
        }
        return out;
    }();
    return digits;
}

std::shared_ptr<engine::Sprite> FieldSprites::Coin() {
    static const auto sprite = [] {
        auto t = engine::Texture::Create("field-coin", 64, 64, engine::Color(1, 1, 1, 0));
        const glm::vec2 c{32, 32};
        Paint(*t, {0, 0}, {64, 64}, engine::Rgb(176, 120, 20),
              [&](glm::vec2 p) { return 30.0f - glm::length(p - c); });
        Paint(*t, {0, 0}, {64, 64}, engine::Rgb(250, 204, 60),
              [&](glm::vec2 p) { return 26.0f - glm::length(p - c); });
        Paint(*t, {0, 0}, {64, 64}, engine::Rgb(255, 236, 140), [&](glm::vec2 p) {
            // A four-pointed star in the middle.
            const glm::vec2 d = glm::abs(p - c);
            return 3.0f - (std::sqrt(d.x) + std::sqrt(d.y) - std::sqrt(14.0f));
        });
        return Whole(t, 64.0f);
    }();
    return sprite;
}

std::shared_ptr<engine::Sprite> FieldSprites::Spark() {
    static const auto sprite = [] {
        auto t = engine::Texture::Create("field-spark", 64, 64, engine::Color(1, 1, 1, 0));
        const glm::vec2 c{32, 32};
        Paint(*t, {0, 0}, {64, 64}, engine::colors::White, [&](glm::vec2 p) {
            const glm::vec2 d = glm::abs(p - c) / 30.0f;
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
            return d >= 1.0f ? 0.0f : (1.0f - d) * (1.0f - d) * 1.6f;
        });
        return Whole(t, 64.0f);
    }();
    return sprite;
}

}  // namespace tovira::content
