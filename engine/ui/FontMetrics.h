#pragma once

#include <memory>
#include <string>

#include "engine/ui/Text.h"

namespace engine {

/// Sizes of characters, for laying text out. The window backend installs metrics from the
/// real fonts; headless runs and tests use an approximation with the same proportions
/// (Latin about half an em wide, Japanese a full em), so layouts behave alike.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    /// Horizontal advance of `c` at `fontSize` canvas units.
    virtual float Advance(char32_t c, float fontSize, Text::FontStyle style) = 0;
    /// The same in the font family `font` ("" the default font), which is what a text is
    /// drawn in: its layout must leave each character the room it is drawn with.
    virtual float AdvanceIn(char32_t c, float fontSize, Text::FontStyle style, const std::string& font) {
        (void)font;
        return Advance(c, fontSize, style);
    }
    /// Distance between two baselines at `fontSize`, before the text's line spacing.
    virtual float LineHeight(float fontSize) = 0;
    /// Distance from the top of a line to its baseline at `fontSize`. Fonts that know their
    /// ascent say so; the default suits the approximation's proportions.
    virtual float Ascent(float fontSize) { return LineHeight(fontSize) * 0.8f; }

    static FontMetrics& Current();
    /// Null puts the approximation back.
    static void Use(std::shared_ptr<FontMetrics> metrics);
};

/// The approximation used when no fonts are loaded.
class ApproximateFontMetrics final : public FontMetrics {
public:
    float Advance(char32_t c, float fontSize, Text::FontStyle style) override;
    float LineHeight(float fontSize) override { return fontSize * 1.25f; }
    static bool IsWide(char32_t c);
};

}  // namespace engine
