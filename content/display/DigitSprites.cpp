/*
 * Paints ten figures side by side into one strip and cuts it into ten sprites by texture
 * coordinates. DigitStrokes gives each figure as polylines in a unit box, MakeTexture scales them
 * into their cells and strokes them twice, and Get wraps the cells as sprites. ContentCache keeps
 * both the strip and the list, so the painting is not repeated on every call.
 */
#include "content/display/DigitSprites.h"

#include <string>

#include <glm/vec2.hpp>

#include "content/kit/ContentCache.h"
#include "content/kit/Painter.h"

namespace tovira::content {
namespace {

using Stroke = std::vector<glm::vec2>;
using Glyph = std::vector<Stroke>;

// Makes one stroke of two, the end of the first running straight to the start of the second.
Stroke Join(Stroke a, const Stroke& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Figures in a unit box, y up; drawn as round-ended strokes.
Glyph DigitStrokes(int d) {
    using P = Painter;
    switch (d) {
        case 0:
            return {P::Arc({0.5f, 0.5f}, {0.29f, 0.39f}, 0, 360, 32)};
        case 1:
            return {{{0.3f, 0.72f}, {0.53f, 0.9f}, {0.53f, 0.1f}}, {{0.3f, 0.1f}, {0.76f, 0.1f}}};
        case 2:
            // The bowl ends at about (0.72, 0.52); the join from there to (0.22, 0.1) draws the
            // slanting leg.
            return {Join(P::Arc({0.5f, 0.66f}, {0.27f, 0.24f}, 165, -35, 20), {{0.22f, 0.1f}, {0.8f, 0.1f}})};
        case 3:
            return {Join(P::Arc({0.5f, 0.71f}, {0.25f, 0.19f}, 150, -90, 16),
                         P::Arc({0.5f, 0.3f}, {0.28f, 0.2f}, 90, -150, 16))};
        case 4:
            return {{{0.64f, 0.1f}, {0.64f, 0.9f}, {0.18f, 0.33f}, {0.84f, 0.33f}}};
        case 5:
            return {Join({{0.77f, 0.9f}, {0.3f, 0.9f}, {0.26f, 0.54f}},
                         P::Arc({0.5f, 0.33f}, {0.28f, 0.23f}, 125, -145, 20))};
        case 6:
            return {Join(P::Arc({0.5f, 0.5f}, {0.29f, 0.4f}, 62, 180, 12),
                         P::Arc({0.5f, 0.3f}, {0.29f, 0.2f}, 180, 540, 28))};
        case 7:
            return {{{0.2f, 0.9f}, {0.8f, 0.9f}, {0.42f, 0.1f}}};
        case 8:
            return {P::Arc({0.5f, 0.7f}, {0.23f, 0.19f}, 0, 360, 24),
                    P::Arc({0.5f, 0.29f}, {0.28f, 0.2f}, 0, 360, 24)};
        case 9: {
            Glyph six = DigitStrokes(6);
            // Half a turn about the box's centre makes the six a nine: (0.21, 0.3) goes to (0.79,
            // 0.7).
            for (auto& s : six)
                for (auto& p : s) p = glm::vec2(1.0f) - p;
            return six;
        }
        default:
            return {};
    }
}

std::shared_ptr<engine::Texture> MakeTexture() {
    constexpr int W = DigitSprites::CellWidth, H = DigitSprites::CellHeight;
    Painter painter(W * 10, H, engine::Color(0.05f, 0.05f, 0.1f, 0.0f));
    constexpr float Fill = 6.5f, Outline = 4.5f;
    // Inside the cell, leaving room for the outline.
    const glm::vec2 margin(Fill + Outline + 3.0f, Fill + Outline + 2.0f);
    const glm::vec2 box(W - 2.0f * margin.x, H - 2.0f * margin.y);
    for (int d = 0; d < 10; ++d) {
        Glyph glyph = DigitStrokes(d);
        // For d = 1, a point at x = 0.5 lands at 64 + 14 + 0.5 * 36 = 96, the middle of the second
        // cell.
        for (auto& s : glyph)
            for (auto& p : s) p = glm::vec2(d * W, 0.0f) + margin + p * box;
        // The wide dark pass must come first; the white one over it leaves a 4.5-pixel rim.
        painter.Strokes(glyph, Fill + Outline, engine::Color(0.05f, 0.05f, 0.1f, 1.0f));
        painter.Strokes(glyph, Fill, engine::colors::White);
    }
    auto texture = painter.ToTexture("digits");
    return texture;
}

}  // namespace

std::shared_ptr<engine::Texture> DigitSprites::Texture() {
    return ContentCache::Get<engine::Texture>("texture/digits", MakeTexture);
}

std::vector<std::shared_ptr<engine::Sprite>> DigitSprites::Get() {
    using List = std::vector<std::shared_ptr<engine::Sprite>>;
    // The list is copied out but its sprites are shared, so a change to one shows wherever that
    // digit is used.
    return *ContentCache::Get<List>("sprites/digits", [] {
        auto list = std::make_shared<List>();
        auto texture = Texture();
        for (int d = 0; d < 10; ++d) {
            auto s = std::make_shared<engine::Sprite>();
            s->name = "digit" + std::to_string(d);
            s->texture = texture;
            s->uvRect = {d / 10.0f, 0.0f, 0.1f, 1.0f};
            s->pixelsPerUnit = PixelsPerUnit;
            list->push_back(std::move(s));
        }
        return list;
    });
}

}  // namespace tovira::content
