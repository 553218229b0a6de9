/*
 * Scales the font library's em measures by the font size, so that widths, line heights and ascents
 * come out in the unit of the size passed in.
 */
#include "engine/backend/sdl/FreeTypeFontMetrics.h"

#include "engine/backend/sdl/FontLibrary.h"

namespace engine {

float FreeTypeFontMetrics::Advance(char32_t c, float fontSize, Text::FontStyle style) {
    return AdvanceIn(c, fontSize, style, "");
}

float FreeTypeFontMetrics::AdvanceIn(char32_t c, float fontSize, Text::FontStyle style,
                                     const std::string& font) {
    float em = fonts_.Advance(font.empty() ? fonts_.DefaultFace() : fonts_.FaceFor(font), c);
    // Characters without an advance stay at zero in bold too; a letter 0.5 em wide at size 20
    // grows from 10 to 10.8.
    if (em > 0.0f && (style == Text::FontStyle::Bold || style == Text::FontStyle::BoldAndItalic))
        em += FontLibrary::BoldExtra;
    return em * fontSize;
}

float FreeTypeFontMetrics::LineHeight(float fontSize) { return fonts_.DefaultFace().lineHeight * fontSize; }

float FreeTypeFontMetrics::Ascent(float fontSize) { return fonts_.DefaultFace().ascender * fontSize; }

}  // namespace engine
