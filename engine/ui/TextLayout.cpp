#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "engine/ui/FontMetrics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RichText.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Sizes are floats summed from advances; this keeps an exact fit from counting as overflow.
constexpr float Epsilon = 1e-3f;

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

// A line of characters [begin, end); [end, owned) are the spaces it wrapped at and its line
// feed, which belong to it without being drawn.
struct RawLine {
    int begin, end, owned;
    float width;
};

}  // namespace

bool TextLayout::IsCjk(char32_t c) {
    return (c >= 0x2e80 && c <= 0x9fff) || (c >= 0xac00 && c <= 0xd7a3) || (c >= 0xf900 && c <= 0xfaff) ||
           (c >= 0xff00 && c <= 0xffef) || (c >= 0x20000 && c <= 0x2ffff);
}

int TextLayout::CharacterCount(std::string_view utf8) { return static_cast<int>(Utf8::Length(utf8)); }

TextLayout TextLayout::Build(const Text& text, glm::vec2 size, glm::vec2 origin) {
    return Lay(text, size, origin, true, true);
}

TextLayout TextLayout::Lay(const Text& text, glm::vec2 size, glm::vec2 origin, bool bounded,
                           bool placeGlyphs) {
    TextLayout out;
    const std::u32string source = Utf8::Decode(text.text);
    out.sourceLength = static_cast<int>(source.size());
    const std::vector<RichText::Character> chars = RichText::Characters(source, text.color, text.richText);
    const int n = static_cast<int>(chars.size());

    FontMetrics& metrics = FontMetrics::Current();
    const float fontSize = static_cast<float>(text.fontSize);
    std::vector<float> advance(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char32_t c = chars[static_cast<std::size_t>(i)].code;
        advance[static_cast<std::size_t>(i)] =
            c == U'\n' || c == U'\r' ? 0.0f : metrics.Advance(c, fontSize, text.fontStyle);
    }
    auto code = [&](int i) { return chars[static_cast<std::size_t>(i)].code; };
    auto adv = [&](int i) { return advance[static_cast<std::size_t>(i)]; };
    auto widthOf = [&](int begin, int end) {
        float w = 0.0f;
        for (int i = begin; i < end; ++i) w += adv(i);
        return w;
    };

    const bool wrap = bounded && text.horizontalOverflow == Text::HorizontalOverflow::Wrap && size.x > 0.0f;
    std::vector<RawLine> raw;
    for (int p = 0; p <= n;) {
        int e = p;
        while (e < n && code(e) != U'\n') ++e;
        int lineStart = p;
        float width = 0.0f;
        int breakEnd = -1, breakNext = -1;  // the last place this line may wrap
        for (int i = p; i < e; ++i) {
            const char32_t c = code(i);
            if (i > lineStart && (IsCjk(code(i - 1)) || IsCjk(c)) && !IsSpace(code(i - 1)) && !IsSpace(c)) {
                breakEnd = i;
                breakNext = i;
            }
            // Spaces may hang past the edge; anything else that does not fit starts a new line.
            if (wrap && !IsSpace(c) && i > lineStart && width + adv(i) > size.x + Epsilon) {
                if (breakNext > lineStart) {
                    raw.push_back({lineStart, breakEnd, breakNext, widthOf(lineStart, breakEnd)});
                    lineStart = breakNext;
                    width = 0.0f;
                    breakEnd = breakNext = -1;
                    i = lineStart - 1;  // measure the carried-over word again; it may not fit either
                    continue;
                }
                raw.push_back({lineStart, i, i, width});
                lineStart = i;
                width = 0.0f;
                breakEnd = breakNext = -1;
            }
            if (IsSpace(c)) {
                if (breakNext != i) breakEnd = i;  // a run of spaces wraps at its first
                breakNext = i + 1;
            }
            width += adv(i);
        }
        raw.push_back({lineStart, e, e < n ? e + 1 : e, width});
        p = e + 1;
    }

    const float lineHeight = metrics.LineHeight(fontSize);
    const float step = lineHeight * text.lineSpacing;
    out.totalLines = static_cast<int>(raw.size());
    int shown = out.totalLines;
    if (bounded && text.verticalOverflow == Text::VerticalOverflow::Truncate) {
        shown = 0;
        while (shown < out.totalLines && static_cast<float>(shown) * step + lineHeight <= size.y + Epsilon)
            ++shown;
    }

    float widest = 0.0f;
    for (const RawLine& l : raw) widest = std::max(widest, l.width);
    out.preferredSize = {widest, static_cast<float>(out.totalLines - 1) * step + lineHeight};

    out.visibleCharacters = out.sourceLength;
    for (int k = shown; k < out.totalLines; ++k) {
        const RawLine& l = raw[static_cast<std::size_t>(k)];
        if (l.begin < l.owned) {
            out.visibleCharacters = chars[static_cast<std::size_t>(l.begin)].source;
            break;
        }
    }

    if (!placeGlyphs) return out;

    const float blockHeight = shown > 0 ? static_cast<float>(shown - 1) * step + lineHeight : 0.0f;
    const int column = static_cast<int>(text.alignment) % 3;
    const int row = static_cast<int>(text.alignment) / 3;
    float top = size.y;
    if (row == 1) top = (size.y + blockHeight) * 0.5f;
    if (row == 2) top = blockHeight;
    const float ascent = metrics.Ascent(fontSize);

    out.lines.reserve(static_cast<std::size_t>(shown));
    out.glyphs.reserve(
        static_cast<std::size_t>(shown < out.totalLines ? raw[static_cast<std::size_t>(shown)].begin : n));
    for (int k = 0; k < shown; ++k) {
        const RawLine& l = raw[static_cast<std::size_t>(k)];
        Line line{};
        line.top = origin.y + top - static_cast<float>(k) * step;
        line.baseline = line.top - ascent;
        line.width = l.width;
        line.left = origin.x + (column == 0   ? 0.0f
                                : column == 1 ? (size.x - l.width) * 0.5f
                                              : size.x - l.width);
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        float x = line.left;
        for (int i = l.begin; i < l.end; ++i) {
            const RichText::Character& c = chars[static_cast<std::size_t>(i)];
            if (c.code == U'\r') continue;
            out.glyphs.push_back({c.code, {x, line.baseline}, adv(i), c.color, c.source, k});
            x += adv(i);
        }
        line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
        out.lines.push_back(line);
    }
    return out;
}

TextLayout TextLayout::Build(const Text& text) {
    if (const RectTransform* rect = text.Owner().GetComponent<RectTransform>()) {
        const glm::vec4 r = rect->LocalRect();
        return Build(text, {r.z, r.w}, {r.x, r.y});
    }
    return Lay(text, glm::vec2(0.0f), glm::vec2(0.0f), false, true);
}

int TextLayout::VisibleCharacterCount(const Text& text) {
    if (const RectTransform* rect = text.Owner().GetComponent<RectTransform>())
        return VisibleCharacterCount(text, rect->Size());
    return static_cast<int>(Utf8::Length(text.text));
}

int TextLayout::VisibleCharacterCount(const Text& text, glm::vec2 size) {
    return Lay(text, size, glm::vec2(0.0f), true, false).visibleCharacters;
}

}  // namespace engine
