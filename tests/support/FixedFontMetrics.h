#pragma once

#include <memory>

#include "engine/ui/FontMetrics.h"

namespace tovira::testing {

/// Every character `advance` wide (line feeds nothing), lines `lineHeight` apart: layouts
/// whose numbers can be worked out by hand. Installed for the lifetime of the object.
class FixedFontMetrics final : public engine::FontMetrics {
public:
    explicit FixedFontMetrics(float advance = 10.0f, float lineHeight = 20.0f)
        : advance_(advance), lineHeight_(lineHeight) {}
    float Advance(char32_t c, float, engine::Text::FontStyle) override {
        return c == U'\n' ? 0.0f : advance_;
    }
    float LineHeight(float) override { return lineHeight_; }
    float Ascent(float) override { return lineHeight_ * 0.75f; }

    /// Installs metrics for the current scope and puts the approximation back afterwards.
    struct Scope {
        explicit Scope(float advance = 10.0f, float lineHeight = 20.0f) {
            engine::FontMetrics::Use(std::make_shared<FixedFontMetrics>(advance, lineHeight));
        }
        ~Scope() { engine::FontMetrics::Use(nullptr); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };

private:
    float advance_, lineHeight_;
};

}  // namespace tovira::testing
