#include "content/display/HudSprites.h"

#include <cmath>
#include <string>
#include <vector>

#include "content/kit/ContentCache.h"
#include "content/kit/Painter.h"

namespace tovira::content {
namespace {

using engine::Color;

std::vector<glm::vec2> Star(glm::vec2 c, float outer, float inner, int points) {
    std::vector<glm::vec2> pts;
    for (int i = 0; i < points * 2; ++i) {
        // Starts at the top and goes round in half-steps, outer and inner corners in turn: with 5
        // points, i = 1 is an inner corner at 90 + 36 = 126 degrees.
        const float a = 3.14159265f * (0.5f + static_cast<float>(i) / points);
        const float r = i % 2 == 0 ? outer : inner;
        pts.push_back(c + r * glm::vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

Painter PaintCoin() {
    Painter p(128, 128, Color(1, 0.8f, 0.2f, 0));
    const glm::vec2 c(64, 64);
    p.FillCircle(c, 62, Color(0.55f, 0.3f, 0.02f, 1));   // dark edge
    p.FillCircle(c, 57, Color(1.0f, 0.78f, 0.12f, 1));   // rim
    p.FillCircle(c, 45, Color(0.93f, 0.62f, 0.05f, 1));  // face
    // The larger, darker star lies a little lower and is left showing as an edge under the
    // brighter one.
    p.FillPolygon(Star(c + glm::vec2(0, -1), 30, 13, 5), Color(1.0f, 0.86f, 0.3f, 1));
    p.FillPolygon(Star(c + glm::vec2(0, 1.5f), 27, 11, 5), Color(1.0f, 0.95f, 0.55f, 1));
    // A shine across the upper left.
    p.Line({34, 88}, {52, 104}, 5, Color(1, 1, 0.9f, 0.8f));
    return p;
}

// Callers put their spark at (116, 116), just off the fuse's tip at (114, 114); move them
// together.
void PaintBombBody(Painter& p, Color body, Color shine) {
    const glm::vec2 c(60, 56);
    p.FillCircle(c, 46, Color(0.02f, 0.02f, 0.05f, 1));
    p.FillCircle(c, 42, body);
    p.FillCircle(c + glm::vec2(-14, 16), 12, shine);
    p.FillPolygon({{80, 88}, {96, 104}, {106, 94}, {90, 78}}, Color(0.3f, 0.3f, 0.35f, 1));  // cap
    p.Polyline({{100, 100}, {108, 112}, {114, 114}}, 3.5f, Color(0.75f, 0.6f, 0.4f, 1));     // fuse
}

Painter PaintBomb() {
    Painter p(128, 128, Color(0.2f, 0.2f, 0.25f, 0));
    PaintBombBody(p, Color(0.18f, 0.2f, 0.26f, 1), Color(0.55f, 0.6f, 0.7f, 1));
    p.Glow({116, 116}, 12, Color(1, 0.8f, 0.2f, 1), 1.0f);
    p.FillPolygon(Star({116, 116}, 9, 3, 4), Color(1, 1, 0.8f, 1));
    return p;
}

Painter PaintSuperBomb() {
    Painter p(128, 128, Color(1, 0.5f, 0.1f, 0));
    // Painted before the body, so only the 16 pixels beyond the body's radius of 46 remain as a
    // halo.
    p.Glow({60, 56}, 62, Color(1.0f, 0.55f, 0.1f, 1), 1.2f);
    PaintBombBody(p, Color(0.85f, 0.25f, 0.08f, 1), Color(1.0f, 0.85f, 0.4f, 1));
    p.FillPolygon(Star({60, 54}, 22, 9, 5), Color(1, 0.95f, 0.5f, 1));
    p.Glow({116, 116}, 14, Color(1, 0.9f, 0.3f, 1), 1.0f);
    p.FillPolygon(Star({116, 116}, 11, 3, 4), Color(1, 1, 0.9f, 1));
    return p;
}

Painter PaintSkull() {
    Painter p(128, 128);
    const Color bone(0.97f, 0.95f, 0.88f, 1), dark(0.1f, 0.05f, 0.1f, 1);
    // s = -1 mirrors the first bone left to right. Both are drawn before the head and jaw, which
    // hide their crossing at (64, 44).
    for (float s : {1.0f, -1.0f}) {
        p.Line({64 - 44 * s, 18}, {64 + 44 * s, 70}, 8, dark);
        p.Line({64 - 44 * s, 18}, {64 + 44 * s, 70}, 5.5f, bone);
    }
    p.FillCircle({64, 74}, 38, dark);
    p.FillCircle({64, 74}, 35, bone);
    p.FillPolygon({{46, 48}, {82, 48}, {80, 34}, {48, 34}}, dark);
    p.FillPolygon({{49, 47}, {79, 47}, {77, 37}, {51, 37}}, bone);
    p.FillCircle({50, 76}, 10, dark);
    p.FillCircle({78, 76}, 10, dark);
    p.FillPolygon({{64, 64}, {58, 54}, {70, 54}}, dark);
    return p;
}

void PaintSpeakerBody(Painter& p) {
    const Color white(1, 1, 1, 1);
    p.FillPolygon({{14, 48}, {38, 48}, {38, 80}, {14, 80}}, white);
    p.FillPolygon({{34, 48}, {66, 22}, {66, 106}, {34, 80}}, white);
}

Painter PaintSpeaker() {
    Painter p(128, 128);
    PaintSpeakerBody(p);
    for (float r : {22.0f, 40.0f})
        p.Polyline(Painter::Arc({66, 64}, {r, r}, -45, 45), 4.5f, Color(1, 1, 1, 1));
    return p;
}

// A grey cross, not a red one: red reads as "close" on a button.
Painter PaintMutedSpeaker() {
    Painter p(128, 128);
    PaintSpeakerBody(p);
    const Color cross(0.85f, 0.88f, 0.95f, 1);
    p.Line({82, 48}, {114, 80}, 5, cross);
    p.Line({82, 80}, {114, 48}, 5, cross);
    return p;
}

// The name is also the cache key, so a new icon needs a name of its own or it gets another's
// picture.
std::shared_ptr<engine::Sprite> Cached(const std::string& name, Painter (*paint)()) {
    return ContentCache::Get<engine::Sprite>("sprite/hud-" + name, [&] {
        auto s = std::make_shared<engine::Sprite>();
        s->name = name;
        s->texture = paint().ToTexture("hud-" + name);
        return s;
    });
}

}  // namespace

std::shared_ptr<engine::Sprite> HudSprites::Coin() { return Cached("coin", PaintCoin); }
std::shared_ptr<engine::Sprite> HudSprites::Bomb() { return Cached("bomb", PaintBomb); }
std::shared_ptr<engine::Sprite> HudSprites::SuperBomb() { return Cached("superbomb", PaintSuperBomb); }
std::shared_ptr<engine::Sprite> HudSprites::Skull() { return Cached("skull", PaintSkull); }
std::shared_ptr<engine::Sprite> HudSprites::Speaker() { return Cached("speaker", PaintSpeaker); }
std::shared_ptr<engine::Sprite> HudSprites::MutedSpeaker() {
    return Cached("muted-speaker", PaintMutedSpeaker);
}

}  // namespace tovira::content
