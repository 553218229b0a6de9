#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/backend/sdl/GlyphAtlas.h"
#include "engine/ui/Text.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_StrokerRec_;
struct hb_font_t;
struct hb_buffer_t;

namespace engine {

/// The fonts the window draws with: found through fontconfig, shaped with HarfBuzz and
/// rasterised with FreeType into one glyph atlas. The default font has Japanese glyphs;
/// characters a chosen family lacks come from the default font, and those it lacks too from
/// the font fontconfig finds for them (Korean, Chinese, symbols).
class FontLibrary {
public:
    struct Face {
        std::string family;
        std::string path;
        /// Which face of a collection: the Chinese, Japanese and Korean faces of one file
        /// differ in their punctuation's forms.
        int index = 0;
        FT_FaceRec_* ft = nullptr;
        hb_font_t* hb = nullptr;
        float unitsPerEm = 1000.0f;
        float ascender = 0.88f;                        // em above the baseline
        float descender = -0.12f;                      // em below it (negative)
        float lineHeight = 1.0f;                       // em between baselines
        int pixelSize = 0;                             // FreeType's current size
        std::unordered_map<char32_t, float> advances;  // em
    };
    /// A glyph in the atlas. Sizes and offsets in atlas pixels at the size it was made for.
    struct Glyph {
        glm::ivec2 atlas{0};
        glm::ivec2 size{0};
        glm::ivec2 bearing{0};  // left edge and top edge from the pen on the baseline (y up)
    };
    /// A shaped glyph: advances and offsets in em.
    struct Shaped {
        Face* face;
        std::uint32_t glyph;
        std::uint32_t cluster;  // index of the first character it came from
        float advance;
        glm::vec2 offset;
    };

    FontLibrary();
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    /// Finds and loads the default font. False with a message that says what to install.
    bool Open(std::string& error);
    Face& DefaultFace() { return *faces_.front(); }
    /// The face of a family, loaded on first use; the default font when it is "" or missing.
    Face& FaceFor(const std::string& family);

    /// Advance of one character in em (control characters have none), as laid out.
    float Advance(Face& face, char32_t c);
    /// Extra advance a bold style adds, in em.
    static constexpr float BoldExtra = 0.04f;

    /// Shapes `text[begin, end)` in `face`, falling back to the default face character by
    /// character; appends to `out`.
    void Shape(const std::u32string& text, std::size_t begin, std::size_t end, Face& face,
               std::vector<Shaped>& out);

    /// The glyph rasterised at `pixelSize`, put into the atlas on first use; null when it has
    /// no pixels. The atlas holds its fill in the first channel and, when `outlinePixels` is
    /// above 0, the glyph widened by that many pixels in the second.
    const Glyph* Rasterize(Face& face, std::uint32_t glyph, int pixelSize, Text::FontStyle style,
                           int outlinePixels);

    GlyphAtlas& Atlas() { return atlas_; }

private:
    Face* Load(const std::string& family, const std::string& path, int index);
    static std::uint32_t Coverage(Face& face, char32_t c);
    /// The face that draws `c` for a label of `face`: itself, the default, or a fallback.
    Face* FaceOf(Face& face, char32_t c);
    /// A font that has `c`, found through fontconfig and kept; null when none has it.
    Face* Fallback(char32_t c);
    std::unordered_map<char32_t, Face*> fallback_;
    /// Says once a run which package to install when no font has a character.
    void WarnMissing(char32_t c);
    bool warnedMissing_ = false;
    struct Key {
        const Face* face;
        std::uint32_t glyph;
        int pixelSize;
        int style;
        int outline;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };

    FT_LibraryRec_* ft_ = nullptr;
    FT_StrokerRec_* stroker_ = nullptr;
    hb_buffer_t* buffer_ = nullptr;
    std::vector<std::unique_ptr<Face>> faces_;
    std::unordered_map<std::string, Face*> byFamily_;
    std::unordered_map<Key, Glyph, KeyHash> glyphs_;  // size 0: nothing to draw
    std::uint32_t atlasGeneration_ = 0;
    GlyphAtlas atlas_{512, 4096, 2};  // fill, outline
    std::vector<std::uint8_t> scratch_;
};

}  // namespace engine
