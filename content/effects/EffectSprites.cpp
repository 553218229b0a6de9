/*
 * Paints small textures in code and wraps them as sprites. Each Paint function fills a Painter;
 * Cached turns the result into a texture and sprite under the sprite's name, and the public
 * methods supply the name, painter and pixels per unit, which sets the world size. Flames takes
 * its own path because its painter needs a frame number and its sprites a pivot. Row 0 is the
 * bottom of a picture, and the irregular shapes come from fixed seeds.
 */
#include "content/effects/EffectSprites.h"

#include <cmath>
#include <string>

#include <glm/common.hpp>
#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "content/kit/ContentCache.h"
#include "content/kit/Painter.h"

namespace tovira::content {
namespace {

using engine::Color;
using engine::Sprite;

std::shared_ptr<Sprite> MakeSprite(const std::string& name, std::shared_ptr<engine::Texture> texture,
                                   float pixelsPerUnit) {
    auto s = std::make_shared<Sprite>();
    s->name = name;
    s->texture = std::move(texture);
    s->pixelsPerUnit = pixelsPerUnit;
    return s;
}

// The name is both the cache key and the texture's name, so two sprites must not share one. The
// lambda captures by reference, so it has to run before Get returns and must not be stored.
std::shared_ptr<Sprite> Cached(const std::string& name, float pixelsPerUnit, Painter (*paint)()) {
    return ContentCache::Get<Sprite>(
        "sprite/" + name, [&] { return MakeSprite(name, paint().ToTexture(name), pixelsPerUnit); });
}

// A small fixed generator, so effects look the same every run and draw nothing from the
// game's generators.
struct Lcg {
    std::uint32_t s;
    float Next() {
        // Unsigned arithmetic wraps at 2^32, which the generator relies on. Dropping the low 8
        // bits leaves 24, which a float holds exactly, so the result starts at 0 and stays below
        // 1.
        s = s * 1664525u + 1013904223u;
        return static_cast<float>(s >> 8) / static_cast<float>(1u << 24);
    }
};

Painter PaintGlow() {
    Painter p(64, 64);
    p.Glow({32, 32}, 32, engine::colors::White, 2.2f);
    return p;
}

Painter PaintSpark() {
    Painter p(64, 64);
    const glm::vec2 c(32, 32);
    p.FillPolygon({{32, 2}, {36, 28}, {62, 32}, {36, 36}, {32, 62}, {28, 36}, {2, 32}, {28, 28}},
                  Color(1, 1, 1, 0.9f));
    p.Glow(c, 18, engine::colors::White, 1.5f);
    return p;
}

Painter PaintSmoke() {
    Painter p(64, 64);
    Lcg r{7};
    for (int i = 0; i < 9; ++i) {
        const float a = r.Next() * 6.283f, d = r.Next() * 12.0f;
        const glm::vec2 c = glm::vec2(32, 32) + d * glm::vec2(std::cos(a), std::sin(a));
        p.Glow(c, 14.0f + r.Next() * 8.0f, Color(0.95f, 0.95f, 0.95f, 0.55f), 0.9f);
    }
    // Lit from above: lighter on top.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            Color c = p.At(x, y);
            // Brightness runs from 0.75 in row 0 to 1 in row 63; alpha is kept as painted.
            const float k = 0.75f + 0.25f * y / 63.0f;
            p.Set(x, y, Color(glm::vec3(c) * k, c.a));
        }
    return p;
}

Painter PaintFlame(int frame) {
    Painter p(64, 96);
    Lcg r{static_cast<std::uint32_t>(31 + frame * 17)};
    // 1.57 is about a quarter turn, so frames 0 to 3 sway by about 0, 5, 0 and -5 pixels, and the
    // cycle closes smoothly from the last frame to the first.
    const float sway = std::sin(frame * 1.57f) * 5.0f;
    // A teardrop: round at the base, widest low down, drawn out to a swaying tip.
    auto tongue = [&](float scale, Color c) {
        constexpr int N = 14;
        const float height = 84.0f * scale, half = 24.0f * scale;
        std::vector<glm::vec2> left, right;
        for (int i = 0; i <= N; ++i) {
            const float t = static_cast<float>(i) / N;
            // The width is zero at both ends and greatest at t = 0.5 / 1.8, about 0.28, where the
            // factor on half comes to about 0.76: roughly 18 pixels each side at scale 1.
            const float w = half * 2.2f * std::sqrt(t) * std::pow(1.0f - t, 1.3f);
            const float cx = 32.0f + sway * t * t;
            const float y = 6.0f + height * t;
            left.push_back({cx - w + (r.Next() - 0.5f) * 3.0f * scale, y});
            right.push_back({cx + w + (r.Next() - 0.5f) * 3.0f * scale, y});
        }
        std::vector<glm::vec2> outline(left.begin(), left.end());
        outline.insert(outline.end(), right.rbegin(), right.rend());
        p.FillPolygon(outline, c);
    };
    // Largest first: each smaller, paler tongue is painted over the one before, and all three
    // start from the same base at y = 6.
    tongue(1.0f, Color(1.0f, 0.35f, 0.08f, 0.85f));
    tongue(0.72f, Color(1.0f, 0.7f, 0.15f, 0.95f));
    tongue(0.45f, Color(1.0f, 0.95f, 0.6f, 1.0f));
    return p;
}

Painter PaintRain() {
    Painter p(8, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 8; ++x) {
            const float across = 1.0f - std::abs((x + 0.5f) - 4.0f) / 4.0f;
            p.Set(x, y, Color(0.85f, 0.92f, 1.0f, across * across * (y / 63.0f) * 0.9f));
        }
    return p;
}

Painter PaintBolt() {
    Painter p(128, 256, Color(0.8f, 0.85f, 1.0f, 0.0f));
    Lcg r{99};
    std::vector<glm::vec2> main{{64, 254}};
    // Nine steps of 28 bring the bolt from y = 254 down to 2, with x kept between 34 and 94.
    for (int i = 1; i <= 9; ++i) main.push_back({64.0f + (r.Next() - 0.5f) * 60.0f, 254.0f - i * 28.0f});
    std::vector<glm::vec2> branch{main[3]};
    for (int i = 1; i <= 4; ++i)
        branch.push_back(main[3] + glm::vec2(i * 10.0f + r.Next() * 8.0f, -i * 22.0f));
    for (float w : {14.0f, 8.0f}) p.Strokes({main, branch}, w, Color(0.55f, 0.65f, 1.0f, 0.3f));
    p.Strokes({main}, 4.0f, engine::colors::White);
    p.Strokes({branch}, 2.5f, engine::colors::White);
    return p;
}

Painter PaintRing() {
    Painter p(128, 128);
    p.Ring({64, 64}, 52, 14, Color(1, 1, 1, 0.85f));
    p.Ring({64, 64}, 52, 24, Color(1, 1, 1, 0.25f));
    return p;
}

Painter PaintHeart() {
    Painter p(64, 64, Color(1, 0.3f, 0.4f, 0));
    auto heart = [](float s) {
        std::vector<glm::vec2> pts;
        for (int i = 0; i < 48; ++i) {
            const float t = 6.2831853f * i / 48.0f;
            // The curve spans 16 to either side and reaches down to -17, so at scale 1.75 the rim
            // runs from x = 4 to 60 and its tip sits at y = 34 - 29.75 = 4.25, inside the 64-pixel
            // picture.
            const float x = 16.0f * std::pow(std::sin(t), 3.0f);
            const float y =
                13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
            pts.push_back(glm::vec2(32, 34) + glm::vec2(x, y) * s);
        }
        return pts;
    };
    p.FillPolygon(heart(1.75f), engine::colors::White);
    p.FillPolygon(heart(1.45f), Color(0.95f, 0.15f, 0.3f, 1));
    p.FillCircle({22, 42}, 5, Color(1, 0.75f, 0.8f, 0.9f));
    return p;
}

Painter PaintWake() {
    Painter p(64, 128);
    Lcg r{5};
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 64; ++x) {
            const float along = y / 127.0f;  // 0 at the stern (bottom), 1 far behind
            const float half = 6.0f + along * 26.0f;
            const float dx = std::abs(x + 0.5f - 32.0f);
            // Two foam arms along the V's edges and a churned trail down the middle.
            const float arm = std::exp(-std::pow((dx - half) / (2.0f + along * 3.0f), 2.0f));
            const float trail = std::exp(-std::pow(dx / (5.0f + along * 6.0f), 2.0f)) * 0.7f;
            const float fade = std::pow(1.0f - along, 1.3f);
            // Near the stern the arms and trail overlap and can add up to more than 1, hence the
            // cap. The noise takes off up to a quarter, pixel by pixel, to break up the foam.
            const float a = std::min(1.0f, (arm + trail) * fade * (0.75f + 0.25f * r.Next()));
            p.Set(x, y, Color(1, 1, 1, a));
        }
    return p;
}

}  // namespace

std::shared_ptr<Sprite> EffectSprites::Glow() { return Cached("glow", 64, PaintGlow); }
std::shared_ptr<Sprite> EffectSprites::Spark() { return Cached("spark", 64, PaintSpark); }
std::shared_ptr<Sprite> EffectSprites::Smoke() { return Cached("smoke", 64, PaintSmoke); }
std::shared_ptr<Sprite> EffectSprites::RainStreak() { return Cached("rain", 8.0f / 0.04f, PaintRain); }
std::shared_ptr<Sprite> EffectSprites::Bolt() { return Cached("bolt", 64, PaintBolt); }
std::shared_ptr<Sprite> EffectSprites::Ring() { return Cached("ring", 128, PaintRing); }
std::shared_ptr<Sprite> EffectSprites::Heart() { return Cached("heart", 128, PaintHeart); }
std::shared_ptr<Sprite> EffectSprites::Wake() { return Cached("wake", 64, PaintWake); }

std::vector<std::shared_ptr<Sprite>> EffectSprites::Flames() {
    using List = std::vector<std::shared_ptr<Sprite>>;
    // Returned as a copy of the cached list, so a caller may change its vector without touching
    // the cache; the sprites themselves are shared.
    return *ContentCache::Get<List>("sprites/flames", [] {
        auto list = std::make_shared<List>();
        for (int f = 0; f < 4; ++f) {
            const std::string name = "flame" + std::to_string(f);
            auto s = MakeSprite(name, PaintFlame(f).ToTexture(name), 96.0f / 0.9f);
            // 0.08 of 96 rows is about 7.7, just above the painted base at y = 6, so the flame
            // stands on its position.
            s->pivot = {0.5f, 0.08f};
            list->push_back(std::move(s));
        }
        return list;
    });
}

}  // namespace tovira::content
