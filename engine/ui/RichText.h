#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Color.h"

namespace engine {

/// The colour mark-up of texts: `<color=name>…</color>`, `<color=#rgb>`, `<color=#rrggbb>`
/// and `<color=#rrggbbaa>`, nested. A tag that is not understood (an unknown colour, a
/// closing tag with nothing open, any other tag) is ordinary text and shown as written; a
/// span left open runs to the end of the text.
///
/// A tag sets red, green and blue and multiplies the text's own alpha by its alpha, so a
/// fading text fades its coloured spans with it.
class RichText {
public:
    /// A piece of text in one colour.
    struct Run {
        std::string text;
        Color color;
    };
    /// A shown character with its colour and its position among the source's characters
    /// (code points, tags included), which is what layouts count in.
    struct Character {
        char32_t code;
        Color color;
        int source;
    };

    /// Runs in reading order; neighbouring runs differ in colour. `baseColor` is the colour
    /// outside every tag.
    static std::vector<Run> Parse(std::string_view utf8, Color baseColor);
    /// The shown characters of `source`. With `richText` off every character is shown, in
    /// `baseColor`.
    static std::vector<Character> Characters(std::u32string_view source, Color baseColor, bool richText);
    /// The text without its (well-formed) tags.
    static std::string Strip(std::string_view utf8);
    /// A colour name (case ignored) or "#" with 3, 6 or 8 hexadecimal digits.
    static std::optional<Color> ParseColor(std::string_view value);
};

}  // namespace engine
