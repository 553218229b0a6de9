/*
 * Draws the ranking screen's pictures in code on 128 by 128 canvases. The public getters pick a
 * name and a paint function, and Cached runs that function when the cache has no sprite under the
 * name, so later calls share the same sprite. The paint functions lay their shapes from back to
 * front.
 */
#include "content/screens/RankingSprites.h"

#include <cmath>
#include <string>

#include "content/kit/ContentCache.h"
#include "content/kit/Painter.h"

namespace tovira::content {
namespace {

using engine::Color;

std::shared_ptr<engine::Sprite> Cached(const std::string& name, const std::function<Painter()>& paint) {
    // The name is the whole identity of a picture: two drawings under one name would both show the
    // first one made, which is why the arrows have a name per direction.
    return ContentCache::Get<engine::Sprite>("sprite/ranking-" + name, [&] {
        auto s = std::make_shared<engine::Sprite>();
        s->name = name;
        s->texture = paint().ToTexture("ranking-" + name);
        return s;
    });
}

Painter PaintMedal(Color face, Color rim, Color ribbon) {
    Painter p(128, 128, Color(face.r, face.g, face.b, 0));
    p.FillPolygon({{36, 128}, {58, 128}, {72, 64}, {52, 64}}, ribbon);
    p.FillPolygon({{92, 128}, {70, 128}, {56, 64}, {76, 64}},
                  Color(ribbon.r * 0.8f, ribbon.g * 0.8f, ribbon.b * 0.8f, 1));
    const glm::vec2 c(64, 50);
    // Largest first, so that a ring of the disc below stays visible: 4 units of dark outline, then
    // 10 of rim.
    p.FillCircle(c, 46, Color(0.1f, 0.08f, 0.05f, 1));
    p.FillCircle(c, 42, rim);
    p.FillCircle(c, 32, face);
    std::vector<glm::vec2> star;
    for (int i = 0; i < 10; ++i) {
        // Ten corners, 36 degrees apart, starting at a quarter turn; even ones lie 22 units out
        // and odd ones 9. Corner 0 lands on (64, 72), so a point of the star faces the ribbons.
        const float a = 3.14159265f * (0.5f + i / 5.0f);
        const float r = i % 2 == 0 ? 22.0f : 9.0f;
        star.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    p.FillPolygon(star, rim);
    p.Line({40, 66}, {52, 78}, 3.5f, Color(1, 1, 1, 0.7f));
    return p;
}

Painter PaintPencil() {
    Painter p(128, 128);
    const Color dark(0.1f, 0.1f, 0.15f, 1);
    p.Line({28, 28}, {100, 100}, 15, dark);
    p.Line({34, 34}, {94, 94}, 11, Color(1.0f, 0.78f, 0.2f, 1));
    p.Line({90, 90}, {100, 100}, 11, Color(0.95f, 0.5f, 0.55f, 1));
    p.FillPolygon({{14, 14}, {40, 24}, {24, 40}}, Color(0.96f, 0.85f, 0.65f, 1));
    p.FillPolygon({{14, 14}, {24, 18}, {18, 24}}, dark);
    return p;
}

Painter PaintArrow(bool right) {
    Painter p(128, 128);
    const float s = right ? 1.0f : -1.0f;
    // Mirrors about the middle column when s is -1: 46 becomes 82 and 100 becomes 28, while the
    // right arrow keeps its numbers.
    auto x = [s](float v) { return 64 + s * (v - 64); };
    p.FillCircle({64, 64}, 60, Color(0.05f, 0.1f, 0.25f, 0.55f));
    p.FillPolygon({{x(46), 24}, {x(100), 64}, {x(46), 104}, {x(46), 84}, {x(72), 64}, {x(46), 44}},
                  Color(1, 1, 1, 1));
    return p;
}

}  // namespace

std::shared_ptr<engine::Sprite> RankingSprites::Medal(int place) {
    switch (place) {
        case 1:
            return Cached("gold", [] {
                return PaintMedal(Color(1.0f, 0.8f, 0.2f, 1), Color(1.0f, 0.93f, 0.55f, 1),
                                  Color(0.85f, 0.15f, 0.2f, 1));
            });
        case 2:
            return Cached("silver", [] {
                return PaintMedal(Color(0.75f, 0.78f, 0.82f, 1), Color(0.95f, 0.96f, 1.0f, 1),
                                  Color(0.15f, 0.35f, 0.85f, 1));
            });
        case 3:
            return Cached("bronze", [] {
                return PaintMedal(Color(0.78f, 0.48f, 0.22f, 1), Color(0.95f, 0.7f, 0.45f, 1),
                                  Color(0.15f, 0.6f, 0.3f, 1));
            });
        default:
            // Places without a medal get no sprite, so callers have to expect null.
            return nullptr;
    }
}

std::shared_ptr<engine::Sprite> RankingSprites::Pencil() { return Cached("pencil", PaintPencil); }

std::shared_ptr<engine::Sprite> RankingSprites::Arrow(bool right) {
    return right ? Cached("arrow-right", [] { return PaintArrow(true); })
                 : Cached("arrow-left", [] { return PaintArrow(false); });
}

}  // namespace tovira::content
