#include "engine/backend/sdl/TextBatcher.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/InputField.h"

namespace engine {

void TextBatcher::LayOut(const Text& text, Layout& layout) {
    layout.glyphs.clear();
    FontLibrary::Face& face = fonts_.FaceFor(text.font);
    const std::u32string chars = InputField::ToUtf32(text.text);
    const float size = static_cast<float>(text.fontSize);
    const bool bold = text.fontStyle == Text::FontStyle::Bold || text.fontStyle == Text::FontStyle::BoldAndItalic;
    const float pitch = face.lineHeight * size * text.lineSpacing;
    const glm::vec4 rect = layout.settings.rect;

    struct Line {
        std::size_t first, count;  // into layout.glyphs
        float width;
    };
    std::vector<Line> lines;
    std::size_t start = 0;
    while (start <= chars.size()) {
        std::size_t end = chars.find(U'\n', start);
        if (end == std::u32string::npos) end = chars.size();
        shaped_.clear();
        fonts_.Shape(chars, start, end, face, shaped_);
        Line line{layout.glyphs.size(), shaped_.size(), 0.0f};
        for (const auto& s : shaped_) {
            layout.glyphs.push_back({s.face, s.glyph, {line.width + s.offset.x * size, s.offset.y * size}, text.color, false});
            line.width += (s.advance + (bold ? FontLibrary::BoldExtra : 0.0f)) * size;
        }
        lines.push_back(line);
        start = end + 1;
    }

    const float ascent = face.ascender * size, descent = -face.descender * size;
    const float block = static_cast<float>(lines.size() - 1) * pitch + ascent + descent;
    const int column = static_cast<int>(text.alignment) % 3, row = static_cast<int>(text.alignment) / 3;
    float top = rect.y + rect.w;                                   // upper
    if (row == 1) top = rect.y + rect.w * 0.5f + block * 0.5f;     // middle
    else if (row == 2) top = rect.y + block;                       // lower
    std::size_t keep = layout.glyphs.size();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const float baseline = top - ascent - static_cast<float>(i) * pitch;
        if (text.verticalOverflow == Text::VerticalOverflow::Truncate && i > 0 && baseline - descent < rect.y - 0.5f) {
            keep = lines[i].first;
            break;
        }
        float x = rect.x;
        if (column == 1) x = rect.x + (rect.z - lines[i].width) * 0.5f;
        else if (column == 2) x = rect.x + rect.z - lines[i].width;
        for (std::size_t g = lines[i].first; g < lines[i].first + lines[i].count; ++g)
            layout.glyphs[g].pen += glm::vec2(x, baseline);
    }
    layout.glyphs.resize(keep);
}

void TextBatcher::Add(const UiDrawList::Item& item, UiBatch& batch) {
    const Text& text = item.AsText();
    Settings settings{text.text,          text.fontSize,   text.alignment, text.richText,
                      text.horizontalOverflow, text.verticalOverflow, text.lineSpacing, text.fontStyle,
                      text.font,          item.rect};
    Layout& layout = cache_[&text];
    if (layout.lastFrame == 0 || !(layout.settings == settings)) {
        layout.settings = std::move(settings);
        LayOut(text, layout);
    }
    layout.lastFrame = frame_ + 1;
    if (layout.glyphs.empty() || text.fontSize <= 0) return;

    const float pxFloat = static_cast<float>(text.fontSize) * item.pixelScale;
    if (pxFloat < 1.0f) return;
    // Very large texts are rasterised at a capped size and scaled up.
    const int px = std::clamp(static_cast<int>(std::lround(pxFloat)), 1, 200);
    const float unitsPerPixel = static_cast<float>(text.fontSize) / static_cast<float>(px);
    const glm::vec2 ex = glm::vec2(item.toScreen[0]) * unitsPerPixel, ey = glm::vec2(item.toScreen[1]) * unitsPerPixel;
    const bool upright = std::abs(ex.y) < 1e-4f && std::abs(ey.x) < 1e-4f;
    const float groupAlpha = text.color.a > 0.0f ? item.alpha / text.color.a : 0.0f;
    const int outline = text.outline > 0.0f ? std::max(1, static_cast<int>(std::lround(text.outline * item.pixelScale))) : 0;

    Color outlineColor = text.outlineColor;
    outlineColor.a = outline > 0 ? outlineColor.a * groupAlpha : 0.0f;
    for (const Placed& p : layout.glyphs) {
        Color color = p.tinted ? p.color : text.color;
        color.a *= groupAlpha;
        if (color.a <= 0.0f && outlineColor.a <= 0.0f) continue;
        const FontLibrary::Glyph* g = fonts_.Rasterize(*p.face, p.glyph, px, text.fontStyle, outline);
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
