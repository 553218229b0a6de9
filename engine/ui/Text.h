#pragma once

#include <string>

#include "engine/ui/Graphic.h"

namespace engine {

/// A text label. Rich text understands `<color=name>`, `<color=#rgb>` and `<color=#rrggbb>`.
class Text : public Graphic {
public:
    enum class Alignment {
        UpperLeft,
        UpperCenter,
        UpperRight,
        MiddleLeft,
        MiddleCenter,
        MiddleRight,
        LowerLeft,
        LowerCenter,
        LowerRight,
    };
    enum class HorizontalOverflow { Wrap, Overflow };
    enum class VerticalOverflow { Truncate, Overflow };
    enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
    /// Where a one-line text too wide for its rectangle is cut, an ellipsis standing for what
    /// is left out: its end, or its start (the end of an entry being typed stays in sight).
    /// Only without wrapping, line feeds or rich text.
    enum class Ellipsis { None, End, Start };

    std::string text;
    /// Height of a line's em, in canvas units.
    int fontSize = 48;
    Alignment alignment = Alignment::MiddleCenter;
    bool richText = false;
    HorizontalOverflow horizontalOverflow = HorizontalOverflow::Wrap;
    VerticalOverflow verticalOverflow = VerticalOverflow::Overflow;
    float lineSpacing = 1.0f;
    FontStyle fontStyle = FontStyle::Normal;
    Ellipsis ellipsis = Ellipsis::None;
    /// A font family name for fontconfig ("" is the default font, which has Japanese glyphs).
    std::string font;
    /// Outline for legibility over the sea, in canvas units; 0 for none.
    float outline = 0.0f;
    Color outlineColor{0, 0, 0, 0.6f};
};

}  // namespace engine
