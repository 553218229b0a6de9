#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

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

// Marks that close what comes before them: a line never starts with one.
bool ClosesText(char32_t c) {
    static constexpr std::u32string_view Marks =
        U".,!?:;)]}%\u2019\u201d\u2026\u2025\u3001\u3002\u3009\u300b\u300d\u300f\u3011\u3015\u3017\u3019"
        U"\u30fb\u30fc\u3005\u309d\u309e\u30fd\u30fe\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085"
        U"\u3087\u308e\u30a1\u30a3\u30a5\u30a7\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee\u30f5\u30f6\uff01"
        U"\uff09\uff0c\uff0e\uff1a\uff1b\uff1f\uff3d\uff5d\uff05\uff61\uff64";
    return Marks.find(c) != std::u32string_view::npos;
}

// Marks that open what comes after them: a line never ends with one.
bool OpensText(char32_t c) {
    static constexpr std::u32string_view Marks =
        U"([{\u2018\u201c\u3008\u300a\u300c\u300e\u3010\u3014\u3016\u3018\uff08\uff3b\uff5b";
    return Marks.find(c) != std::u32string_view::npos;
}

// Korean sets its words apart with spaces and, like Latin, wraps there rather than inside one.
bool IsHangul(char32_t c) {
    return (c >= 0xac00 && c <= 0xd7a3) || (c >= 0x1100 && c <= 0x11ff) || (c >= 0x3130 && c <= 0x318f);
}

// Chinese and Japanese may wrap on either side of any of their characters.
bool WrapsAnywhere(char32_t c) { return TextLayout::IsCjk(c) && !IsHangul(c); }

// A line may end between `before` and `after` without a space: on either side of a Chinese or
// Japanese character, unless that would start a line with a closing mark or end one with an
// opening.
bool MayBreakBetween(char32_t before, char32_t after) {
    if (IsSpace(before) || IsSpace(after)) return false;
    if (!WrapsAnywhere(before) && !WrapsAnywhere(after)) return false;
    return !ClosesText(after) && !OpensText(before);
}

// A line of characters [begin, end); [end, owned) are the spaces it wrapped at and its line
// feed, which belong to it without being drawn.
struct RawLine {
    int begin, end, owned;
    float width;
};

// The source's characters with the advance of each (line breaks take none).
struct Measured {
    std::vector<RichText::Character> chars;
    std::vector<float> advance;

    int Count() const { return static_cast<int>(chars.size()); }
    char32_t Code(int i) const { return chars[static_cast<std::size_t>(i)].code; }
    float Advance(int i) const { return advance[static_cast<std::size_t>(i)]; }
    float Width(int begin, int end) const {
        float w = 0.0f;
        for (int i = begin; i < end; ++i) w += Advance(i);
        return w;
    }
};

Measured Measure(const std::u32string& source, const Text& text, FontMetrics& metrics) {
    Measured m;
    m.chars = RichText::Characters(source, text.color, text.richText);
    const float fontSize = static_cast<float>(text.fontSize);
    m.advance.resize(m.chars.size());
    for (std::size_t i = 0; i < m.chars.size(); ++i) {
        const char32_t c = m.chars[i].code;
        m.advance[i] =
            c == U'\n' || c == U'\r' ? 0.0f : metrics.AdvanceIn(c, fontSize, text.fontStyle, text.font);
    }
    return m;
}

// A one-line text wider than `width` loses characters at the end or the start, a "…" in their
// place, until it fits; the ellipsis takes the place of the first character it hides.
void FitWithEllipsis(Measured& m, const Text& text, FontMetrics& metrics, float width) {
    const int n = m.Count();
    if (m.Width(0, n) <= width + Epsilon) return;
    for (int i = 0; i < n; ++i)
        if (m.Code(i) == U'\n') return;
    constexpr char32_t Mark = 0x2026;
    const float mark = metrics.AdvanceIn(Mark, static_cast<float>(text.fontSize), text.fontStyle, text.font);
    std::vector<RichText::Character> chars;
    std::vector<float> advance;
    if (text.ellipsis == Text::Ellipsis::End) {
        int keep = 0;
        float used = mark;
        while (keep < n && used + m.Advance(keep) <= width + Epsilon) used += m.Advance(keep++);
        while (keep > 0 && IsSpace(m.Code(keep - 1))) --keep;  // no gap before the mark
        chars.assign(m.chars.begin(), m.chars.begin() + keep);
        advance.assign(m.advance.begin(), m.advance.begin() + keep);
        chars.push_back({Mark, text.color, m.chars[static_cast<std::size_t>(keep)].source});
        advance.push_back(mark);
    } else {
        int from = n;
        float used = mark;
        while (from > 0 && used + m.Advance(from - 1) <= width + Epsilon) used += m.Advance(--from);
        chars.push_back({Mark, text.color, m.chars[static_cast<std::size_t>(std::max(from - 1, 0))].source});
        advance.push_back(mark);
        chars.insert(chars.end(), m.chars.begin() + from, m.chars.end());
        advance.insert(advance.end(), m.advance.begin() + from, m.advance.end());
    }
    m.chars = std::move(chars);
    m.advance = std::move(advance);
}

// Splits [p, e), a stretch between line feeds, into lines no wider than `wrapWidth` (none
// when it is 0 or less) and appends them to `raw`; `owned` is where the last line's own
// characters end, its line feed included.
void BreakParagraph(const Measured& m, int p, int e, int owned, float wrapWidth, std::vector<RawLine>& raw) {
    const bool wrap = wrapWidth > 0.0f;
    int lineStart = p;
    float width = 0.0f;
    int breakEnd = -1, breakNext = -1;  // the last place this line may wrap
    for (int i = p; i < e; ++i) {
        const char32_t c = m.Code(i);
        if (i > lineStart && MayBreakBetween(m.Code(i - 1), c)) {
            breakEnd = i;
            breakNext = i;
        }
        // Spaces may hang past the edge; anything else that does not fit starts a new line.
        if (wrap && !IsSpace(c) && i > lineStart && width + m.Advance(i) > wrapWidth + Epsilon) {
            if (breakNext > lineStart) {
                raw.push_back({lineStart, breakEnd, breakNext, m.Width(lineStart, breakEnd)});
                lineStart = breakNext;
                width = 0.0f;
                breakEnd = breakNext = -1;
                i = lineStart - 1;  // measure the carried-over word again; it may not fit either
                continue;
            }
            // No place to wrap: the word is cut, but a closing mark stays with the character
            // before it, which goes down with it.
            int cut = i;
            while (cut - 1 > lineStart && ClosesText(m.Code(cut))) --cut;
            raw.push_back({lineStart, cut, cut, m.Width(lineStart, cut)});
            lineStart = cut;
            width = 0.0f;
            breakEnd = breakNext = -1;
            if (cut < i) {
                i = cut - 1;  // measure the carried-over character again
                continue;
            }
        }
        if (IsSpace(c)) {
            if (breakNext != i) breakEnd = i;  // a run of spaces wraps at its first
            breakNext = i + 1;
        }
        width += m.Advance(i);
    }
    raw.push_back({lineStart, e, owned, width});
}

// Every line of the text, line feeds first, then wrapping within `wrapWidth`.
std::vector<RawLine> BreakLines(const Measured& m, float wrapWidth) {
    std::vector<RawLine> raw;
    const int n = m.Count();
    for (int p = 0; p <= n;) {
        int e = p;
        while (e < n && m.Code(e) != U'\n') ++e;
        BreakParagraph(m, p, e, e < n ? e + 1 : e, wrapWidth, raw);
        p = e + 1;
    }
    return raw;
}

// How many lines, `step` apart, fit wholly in `height`.
int LinesThatFit(int total, float step, float lineHeight, float height) {
    int shown = 0;
    while (shown < total && static_cast<float>(shown) * step + lineHeight <= height + Epsilon) ++shown;
    return shown;
}

// The source characters before the first one on a line that was cut off.
int VisibleCharacters(const Measured& m, const std::vector<RawLine>& raw, int shown, int sourceLength) {
    for (std::size_t k = static_cast<std::size_t>(shown); k < raw.size(); ++k) {
        if (raw[k].begin < raw[k].owned) return m.chars[static_cast<std::size_t>(raw[k].begin)].source;
    }
    return sourceLength;
}

// Places the first `shown` lines in the rectangle by the text's alignment, and their glyphs
// along them.
void PlaceGlyphs(TextLayout& out, const Text& text, const Measured& m, const std::vector<RawLine>& raw,
                 int shown, glm::vec2 size, glm::vec2 origin, float ascent, float lineHeight, float step) {
    const float blockHeight = shown > 0 ? static_cast<float>(shown - 1) * step + lineHeight : 0.0f;
    const int column = static_cast<int>(text.alignment) % 3;
    const int row = static_cast<int>(text.alignment) / 3;
    float top = size.y;
    if (row == 1) top = (size.y + blockHeight) * 0.5f;
    if (row == 2) top = blockHeight;

    out.lines.reserve(static_cast<std::size_t>(shown));
    out.glyphs.reserve(static_cast<std::size_t>(
        shown < out.totalLines ? raw[static_cast<std::size_t>(shown)].begin : m.Count()));
    for (int k = 0; k < shown; ++k) {
        const RawLine& l = raw[static_cast<std::size_t>(k)];
        TextLayout::Line line{};
        line.top = origin.y + top - static_cast<float>(k) * step;
        line.baseline = line.top - ascent;
        line.width = l.width;
        line.left = origin.x + (column == 0   ? 0.0f
                                : column == 1 ? (size.x - l.width) * 0.5f
                                              : size.x - l.width);
        line.firstGlyph = static_cast<int>(out.glyphs.size());
        float x = line.left;
        for (int i = l.begin; i < l.end; ++i) {
            const RichText::Character& c = m.chars[static_cast<std::size_t>(i)];
            if (c.code == U'\r') continue;
            out.glyphs.push_back({c.code, {x, line.baseline}, m.Advance(i), c.color, c.source, k});
            x += m.Advance(i);
        }
        line.glyphCount = static_cast<int>(out.glyphs.size()) - line.firstGlyph;
        out.lines.push_back(line);
    }
}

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
    FontMetrics& metrics = FontMetrics::Current();
    Measured m = Measure(source, text, metrics);

    const bool wrap = bounded && text.horizontalOverflow == Text::HorizontalOverflow::Wrap && size.x > 0.0f;
    if (bounded && !wrap && !text.richText && text.ellipsis != Text::Ellipsis::None && size.x > 0.0f)
        FitWithEllipsis(m, text, metrics, size.x);
    const std::vector<RawLine> raw = BreakLines(m, wrap ? size.x : 0.0f);

    const float fontSize = static_cast<float>(text.fontSize);
    const float lineHeight = metrics.LineHeight(fontSize);
    const float step = lineHeight * text.lineSpacing;
    out.totalLines = static_cast<int>(raw.size());
    const bool truncate = bounded && text.verticalOverflow == Text::VerticalOverflow::Truncate;
    const int shown = truncate ? LinesThatFit(out.totalLines, step, lineHeight, size.y) : out.totalLines;

    float widest = 0.0f;
    for (const RawLine& l : raw) widest = std::max(widest, l.width);
    out.preferredSize = {widest, static_cast<float>(out.totalLines - 1) * step + lineHeight};
    out.visibleCharacters = VisibleCharacters(m, raw, shown, out.sourceLength);

    if (placeGlyphs)
        PlaceGlyphs(out, text, m, raw, shown, size, origin, metrics.Ascent(fontSize), lineHeight, step);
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
