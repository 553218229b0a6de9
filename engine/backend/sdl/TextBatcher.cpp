#include "engine/backend/sdl/TextBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/FontMetrics.h"
#include "engine/ui/TextLayout.h"

namespace engine {

namespace {
// The part of a text's outline that CJK characters get.
constexpr float DenseOutline = 0.5f;
}  // namespace

// Coloured spans are laid out with the text's colour in them; plain texts take their colour
// when drawn, so that a fading label is not laid out again every frame.
bool TextBatcher::Settings::Matches(const Text& t, glm::vec4 r) const {
    return text == t.text && fontSize == t.fontSize && alignment == t.alignment && richText == t.richText &&
           horizontal == t.horizontalOverflow && vertical == t.verticalOverflow &&
           lineSpacing == t.lineSpacing && style == t.fontStyle && ellipsis == t.ellipsis && font == t.font &&
           rect == r && color == (t.richText ? t.color : Color(0.0f)) && metrics == &FontMetrics::Current();
}

void TextBatcher::Settings::Take(const Text& t, glm::vec4 r) {
    text = t.text;
    fontSize = t.fontSize;
    alignment = t.alignment;
    richText = t.richText;
    horizontal = t.horizontalOverflow;
    vertical = t.verticalOverflow;
    lineSpacing = t.lineSpacing;
    style = t.fontStyle;
    ellipsis = t.ellipsis;
    font = t.font;
    rect = r;
    color = t.richText ? t.color : Color(0.0f);
    metrics = &FontMetrics::Current();
}

void TextBatcher::LayOut(const Text& text, Layout& layout) {
    layout.glyphs.clear();
    const glm::vec4 rect = layout.settings.rect;
    const TextLayout placed = TextLayout::Build(text, {rect.z, rect.w}, {rect.x, rect.y});
    FontLibrary::Face& face = fonts_.FaceFor(text.font);
    const float size = static_cast<float>(text.fontSize);
    // Each line is shaped as a whole; a shaped glyph goes where the layout put the character
    // it came from, and any further glyph of that character follows on by its advance.
    for (const TextLayout::Line& line : placed.lines) {
        run_.clear();
        for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g)
            run_.push_back(placed.glyphs[static_cast<std::size_t>(g)].code);
        shaped_.clear();
        fonts_.Shape(run_, 0, run_.size(), face, shaped_);
        std::uint32_t lastCluster = static_cast<std::uint32_t>(-1);
        glm::vec2 pen(0.0f);
        for (const FontLibrary::Shaped& s : shaped_) {
            if (s.cluster >= run_.size()) continue;
            const TextLayout::Glyph& source =
                placed.glyphs[static_cast<std::size_t>(line.firstGlyph) + s.cluster];
            if (s.cluster != lastCluster) pen = source.position;
            lastCluster = s.cluster;
            if (source.code >= 0x20 && source.code != U' ' && source.code != 0x3000)
                layout.glyphs.push_back({s.face, s.glyph, pen + s.offset * size, source.color, text.richText,
                                         TextLayout::IsCjk(source.code)});
            pen.x += s.advance * size;
        }
    }
}

void TextBatcher::Add(const UiDrawList::Item& item, UiBatch& batch) {
    const Text& text = item.AsText();
    Layout& layout = cache_[&text];
    if (layout.lastFrame == 0 || !layout.settings.Matches(text, item.rect)) {
        layout.settings.Take(text, item.rect);
        LayOut(text, layout);
    }
    layout.lastFrame = frame_ + 1;
    if (layout.glyphs.empty() || text.fontSize <= 0) return;

    const float pxFloat = static_cast<float>(text.fontSize) * item.pixelScale;
    if (pxFloat < 1.0f) return;
    // Very large texts are rasterised at a capped size and scaled up.
    const int px = std::clamp(static_cast<int>(std::lround(pxFloat)), 1, 200);
    const float unitsPerPixel = static_cast<float>(text.fontSize) / static_cast<float>(px);
    const glm::vec2 ex = glm::vec2(item.toScreen[0]) * unitsPerPixel,
                    ey = glm::vec2(item.toScreen[1]) * unitsPerPixel;
    const bool upright = std::abs(ex.y) < 1e-4f && std::abs(ey.x) < 1e-4f;
    const float groupAlpha = text.color.a > 0.0f ? item.alpha / text.color.a : 0.0f;
    const int outline =
        text.outline > 0.0f ? std::max(1, static_cast<int>(std::lround(text.outline * item.pixelScale))) : 0;
    // An outline as wide as a Latin letter's fills the gaps between a CJK character's strokes.
    const int denseOutline =
        outline > 0 ? std::max(1, static_cast<int>(std::lround(static_cast<float>(outline) * DenseOutline)))
                    : 0;

    Color outlineColor = text.outlineColor;
    outlineColor.a = outline > 0 ? outlineColor.a * groupAlpha : 0.0f;
    for (const Placed& p : layout.glyphs) {
        Color color = p.tinted ? p.color : text.color;
        color.a *= groupAlpha;
        if (color.a <= 0.0f && outlineColor.a <= 0.0f) continue;
        const FontLibrary::Glyph* g =
            fonts_.Rasterize(*p.face, p.glyph, px, text.fontStyle, p.dense ? denseOutline : outline);
        if (!g) continue;
        glm::vec2 origin = glm::vec2(item.toScreen * glm::vec4(p.pen, 0.0f, 1.0f));
        if (upright) origin = glm::round(origin);  // whole pixels keep small glyphs sharp
        const float x0 = static_cast<float>(g->bearing.x), x1 = x0 + static_cast<float>(g->size.x);
        const float y1 = static_cast<float>(g->bearing.y), y0 = y1 - static_cast<float>(g->size.y);
        UiBatch::Quad q;
        q.corners = {origin + ex * x0 + ey * y0, origin + ex * x1 + ey * y0, origin + ex * x1 + ey * y1,
                     origin + ex * x0 + ey * y1};
        // Atlas rows run from the top, so the bottom of the quad samples the glyph's last row.
        q.uvRect = {static_cast<float>(g->atlas.x), static_cast<float>(g->atlas.y + g->size.y),
                    static_cast<float>(g->size.x), -static_cast<float>(g->size.y)};
        q.color = color;
        q.outline = outlineColor;
        q.source = UiBatch::Source::Atlas;
        batch.Add(q);
    }
}

void TextBatcher::EndFrame() {
    ++frame_;
    if (frame_ % 120 != 0) return;
    std::erase_if(cache_, [this](const auto& entry) { return entry.second.lastFrame + 120 < frame_; });
}

}  // namespace engine
