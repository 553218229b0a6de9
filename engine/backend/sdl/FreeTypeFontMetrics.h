#pragma once

#include "engine/ui/FontMetrics.h"

namespace engine {

class FontLibrary;

/// Character sizes from the default font of a font library, so that layouts made without
/// the renderer (line breaks, visible characters) match what is drawn.
class FreeTypeFontMetrics final : public FontMetrics {
public:
    explicit FreeTypeFontMetrics(FontLibrary& fonts) : fonts_(fonts) {}
    float Advance(char32_t c, float fontSize, Text::FontStyle style) override;
    float AdvanceIn(char32_t c, float fontSize, Text::FontStyle style, const std::string& font) override;
    float LineHeight(float fontSize) override;
    float Ascent(float fontSize) override;

private:
    FontLibrary& fonts_;
};

}  // namespace engine
