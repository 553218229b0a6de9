#pragma once

#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/Color.h"
#include "engine/ui/Text.h"

namespace engine {

/// A `Text` laid out in a rectangle with the current `FontMetrics`: line feeds break lines;
/// with `HorizontalOverflow::Wrap` lines also wrap at spaces (the space a line wraps at is
/// not drawn), before and after any CJK character, and inside a word too long for a line;
/// lines are `LineHeight × lineSpacing` apart and placed by the text's alignment; with
/// `VerticalOverflow::Truncate` a line that does not fit wholly inside the rectangle is cut
/// off together with every line below it. A tag's colour goes to its glyphs only while the
/// text's `richText` is on; otherwise tags are laid out as the characters they are.
///
/// Characters are counted as code points of the source text, tags included, so counts can
/// be compared with `CharacterCount(text.text)`.
class TextLayout {
public:
    struct Glyph {
        char32_t code;
        /// Left end of the glyph's advance, on the baseline.
        glm::vec2 position;
        float advance;
        Color color;
        /// Index among the source's characters.
        int source;
        /// Index into `lines`.
        int line;
    };
    struct Line {
        float top;
        float baseline;
        float left;
        float width;
        int firstGlyph;
        int glyphCount;
    };

    /// The shown glyphs in reading order (spaces included; line feeds and tags are not).
    std::vector<Glyph> glyphs;
    /// The shown lines, top first.
    std::vector<Line> lines;
    /// Lines before any were cut off.
    int totalLines = 0;
    /// The widest line, and the height of all lines uncut: what the text needs.
    glm::vec2 preferredSize{0.0f};
    /// How much of the source is shown: the number of source characters before the first
    /// character that was cut off, or the whole length when nothing was. Tags and line
    /// feeds take no room, so they count as shown when they come before the cut; a text that
    /// fits gives its full length.
    int visibleCharacters = 0;
    /// Code points in the source, tags included.
    int sourceLength = 0;

    /// Lays `text` out in a rectangle of `size` whose bottom-left corner is at `origin`
    /// (y up); positions are in the same space.
    static TextLayout Build(const Text& text, glm::vec2 size, glm::vec2 origin = glm::vec2(0.0f));
    /// Lays `text` out in its own `RectTransform`, in that rectangle's local space (the space
    /// of `RectTransform::LocalRect`). Without a rectangle nothing is cut and nothing wraps.
    static TextLayout Build(const Text& text);

    /// `Build(text).visibleCharacters` without placing the glyphs: the part of the text that
    /// its rectangle shows.
    static int VisibleCharacterCount(const Text& text);
    static int VisibleCharacterCount(const Text& text, glm::vec2 size);
    /// Code points in `utf8`, as the layouts count them.
    static int CharacterCount(std::string_view utf8);
    /// Lines may wrap on either side of these.
    static bool IsCjk(char32_t c);

private:
    static TextLayout Lay(const Text& text, glm::vec2 size, glm::vec2 origin, bool bounded, bool placeGlyphs);
};

}  // namespace engine
