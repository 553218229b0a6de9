#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/backend/sdl/FontLibrary.h"
#include "engine/backend/sdl/UiBatch.h"
#include "engine/render/Color.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiDrawList.h"

namespace engine {

class FontMetrics;

/// Turns text widgets into glyph quads. A text is laid out (`TextLayout`, with its rich-text
/// colours) and shaped only when it or its settings change; every frame its glyphs are
/// placed on the screen from that layout.
class TextBatcher {
public:
    explicit TextBatcher(FontLibrary& fonts) : fonts_(fonts) {}

    /// Appends the glyphs of a text item, each with its outline under it in the same quad.
    void Add(const UiDrawList::Item& item, UiBatch& batch);
    /// Forgets the layouts of texts that were not drawn for a while.
    void EndFrame();

private:
    struct Placed {
        FontLibrary::Face* face;
        std::uint32_t glyph;
        glm::vec2 pen;  // on the baseline, in the widget's local canvas units
        Color color;    // the span's, used when `tinted`, else the widget's colour
        bool tinted;
        /// A Chinese, Japanese or Korean character: its close strokes take a thinner outline.
        bool dense;
    };
    struct Settings {
        std::string text;
        int fontSize = 0;
        Text::Alignment alignment = Text::Alignment::MiddleCenter;
        bool richText = false;
        Text::HorizontalOverflow horizontal = Text::HorizontalOverflow::Wrap;
        Text::VerticalOverflow vertical = Text::VerticalOverflow::Overflow;
        float lineSpacing = 1.0f;
        Text::FontStyle style = Text::FontStyle::Normal;
        Text::Ellipsis ellipsis = Text::Ellipsis::None;
        std::string font;
        glm::vec4 rect{0.0f};
        Color color{0.0f};
        const FontMetrics* metrics = nullptr;
        /// Compared and copied without building a copy each frame.
        bool Matches(const Text& t, glm::vec4 r) const;
        void Take(const Text& t, glm::vec4 r);
    };
    struct Layout {
        Settings settings;
        std::vector<Placed> glyphs;
        std::uint64_t lastFrame = 0;
    };
    void LayOut(const Text& text, Layout& layout);

    FontLibrary& fonts_;
    std::unordered_map<const Text*, Layout> cache_;
    std::vector<FontLibrary::Shaped> shaped_;
    std::u32string run_;
    std::uint64_t frame_ = 0;
};

}  // namespace engine
