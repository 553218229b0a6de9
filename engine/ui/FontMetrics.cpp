/*
 * Keeps the one set of font metrics in use, created as the approximation on first access, and
 * estimates character widths for it.
 */
#include "engine/ui/FontMetrics.h"

namespace engine {
namespace {
std::shared_ptr<FontMetrics>& Installed() {
    static std::shared_ptr<FontMetrics> metrics = std::make_shared<ApproximateFontMetrics>();
    return metrics;
}
}  // namespace

// Don't hold the reference across `Use`, which may destroy the metrics behind it.
FontMetrics& FontMetrics::Current() { return *Installed(); }

void FontMetrics::Use(std::shared_ptr<FontMetrics> metrics) {
    Installed() = metrics ? std::move(metrics) : std::make_shared<ApproximateFontMetrics>();
}

bool ApproximateFontMetrics::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115f) || (c >= 0x2e80 && c <= 0xa4cf) || (c >= 0xac00 && c <= 0xd7a3) ||
           (c >= 0xf900 && c <= 0xfaff) || (c >= 0xfe30 && c <= 0xfe4f) || (c >= 0xff00 && c <= 0xff60) ||
           (c >= 0xffe0 && c <= 0xffe6);
}

// At size 40 a Latin letter advances 0.55 × 40 = 22 units, or 23.1 in bold; a wide character takes
// 40.
float ApproximateFontMetrics::Advance(char32_t c, float fontSize, Text::FontStyle style) {
    if (c == U'\n') return 0.0f;
    float em = IsWide(c) ? 1.0f : c == U' ' ? 0.3f : 0.55f;
    if (style == Text::FontStyle::Bold || style == Text::FontStyle::BoldAndItalic) em *= 1.05f;
    return em * fontSize;
}

}  // namespace engine
