/*
 * Finds fonts through fontconfig, opens each one in both FreeType and HarfBuzz, shapes text into
 * glyphs measured in ems, and draws those glyphs into an atlas. Open must succeed first: it
 * creates the FreeType library, the stroker, the shaping buffer and the default face that the rest
 * relies on. Shape splits text into runs by FaceOf, which may load further fonts through Fallback;
 * the resulting face and glyph index are what Rasterize takes. Loaded faces are kept until the
 * destructor, so the caches can hold plain pointers to them.
 */
#include "engine/backend/sdl/FontLibrary.h"

#include <strings.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/app/Log.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H
#include <hb.h>

namespace engine {
namespace {

// In order of preference; all have Japanese glyphs. The proportional IPA face first, for
// Latin text that reads naturally.
constexpr const char* PreferredFamilies[] = {"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", "Noto Sans JP"};
constexpr char32_t JapaneseProbe = U'\u30b2';  // ゲ

// What Match reports: the font file, the face's index within it (a collection holds several) and
// its family name.
struct Found {
    std::string path, family;
    int index = 0;
};

// The font fontconfig gives for `family` when it really is that family (fontconfig always
// answers with something), or, with an empty family, any font that covers Japanese.
bool Match(const std::string& family, bool needJapanese, Found& found) {
    FcPattern* pattern = FcPatternCreate();
    if (!family.empty())
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    else
        FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    // Fontconfig expects both substitutions before a match: the first applies the user's
    // configuration, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    // With no family asked for, any answer will do. Otherwise each of the font's names is
    // compared, ignoring case, as one font may be listed under several.
    bool ok = family.empty();
    FcChar8* name = nullptr;
    for (int i = 0; !ok && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        ok = strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0;
    FcCharSet* charset = nullptr;
    // The language in the pattern is only a preference, so the font's real character set is
    // checked, for Latin as well as Japanese.
    if (ok && needJapanese)
        ok = FcPatternGetCharSet(match, FC_CHARSET, 0, &charset) == FcResultMatch &&
             FcCharSetHasChar(charset, JapaneseProbe) && FcCharSetHasChar(charset, 'A');
    FcChar8* file = nullptr;
    int index = 0;
    if (ok) ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The strings belong to the match, so they are copied before it is destroyed.
        found.path = reinterpret_cast<const char*>(file);
        found.index = index;
        found.family = FcPatternGetString(match, FC_FAMILY, 0, &name) == FcResultMatch
                           ? reinterpret_cast<const char*>(name)
                           : family;
    }
    FcPatternDestroy(match);
    return ok;
}

}  // namespace

// The face counts by address, so one glyph index in two faces gives separate entries, as do
// different sizes, styles and outline widths.
std::size_t FontLibrary::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.face);
    auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(k.glyph);
    mix(static_cast<std::size_t>(k.pixelSize));
    mix(static_cast<std::size_t>(k.style));
    mix(static_cast<std::size_t>(k.outline));
    return h;
}

FontLibrary::FontLibrary() = default;

// Faces and stroker go before the FreeType library they were made from. The null tests cover a
// library that was never opened or failed part way.
FontLibrary::~FontLibrary() {
    for (auto& f : faces_) {
        if (f->hb) hb_font_destroy(f->hb);
        if (f->ft) FT_Done_Face(f->ft);
    }
    if (buffer_) hb_buffer_destroy(buffer_);
    if (stroker_) FT_Stroker_Done(stroker_);
    if (ft_) FT_Done_FreeType(ft_);
}

// Opens one face of a font file and adds it to the loaded ones; null when FreeType cannot read it,
// in which case nothing is added.
FontLibrary::Face* FontLibrary::Load(const std::string& family, const std::string& path, int index) {
    auto face = std::make_unique<Face>();
    face->family = family;
    face->path = path;
    face->index = index;
    if (FT_New_Face(ft_, path.c_str(), index, &face->ft) != 0) return nullptr;
    hb_blob_t* blob = hb_blob_create_from_file(path.c_str());
    hb_face_t* hbFace = hb_face_create(blob, static_cast<unsigned>(index));
    // HarfBuzz counts references: the face keeps the blob and the font keeps the face, so the
    // references held here can be dropped straight away and only the font needs destroying later.
    hb_blob_destroy(blob);
    face->hb = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    // Fonts that do not scale may report 0, which would then be a divisor. With 2048 units, an
    // advance of 1024 comes out as 0.5 em.
    const unsigned upem = face->ft->units_per_EM ? face->ft->units_per_EM : 1000;
    face->unitsPerEm = static_cast<float>(upem);
    // Shaping in font units, independent of the size being rasterised.
    hb_font_set_scale(face->hb, static_cast<int>(upem), static_cast<int>(upem));
    hb_font_extents_t extents{};
    // The descender is normally negative, so subtracting it adds to the height: 880, -120 and no
    // gap at 1000 units give a line of 1.0 em. Without usable extents the face keeps its default
    // measures.
    if (hb_font_get_h_extents(face->hb, &extents) && extents.ascender > 0) {
        face->ascender = static_cast<float>(extents.ascender) / face->unitsPerEm;
        face->descender = static_cast<float>(extents.descender) / face->unitsPerEm;
        face->lineHeight =
            static_cast<float>(extents.ascender - extents.descender + extents.line_gap) / face->unitsPerEm;
    }
    faces_.push_back(std::move(face));
    return faces_.back().get();
}

bool FontLibrary::Open(std::string& error) {
    // A loaded face means an earlier call succeeded, so calling again does nothing.
    if (!faces_.empty()) return true;
    if (FT_Init_FreeType(&ft_) != 0) {
        error = "FreeType could not start";
        return false;
    }
    FT_Stroker_New(ft_, &stroker_);
    buffer_ = hb_buffer_create();
    if (!FcInit()) {
        error = "fontconfig could not start; check that the package fontconfig is installed";
        return false;
    }
    Found found;
    bool ok = false;
    for (const char* family : PreferredFamilies)
        if ((ok = Match(family, true, found))) break;
    // None of the preferred families is installed: take any font that passes the Japanese check.
    if (!ok) ok = Match("", true, found);
    if (!ok || !Load(found.family, found.path, found.index)) {
        error =
            "no font with Japanese glyphs was found; install fonts-ipafont-gothic (IPAGothic) or "
            "fonts-noto-cjk (Noto Sans CJK JP)";
        return false;
    }
    // The empty family name stands for the default face, the first one loaded.
    byFamily_[""] = faces_.front().get();
    return true;
}

// Always gives a usable face: a family that is not found, or does not load, gets the default. That
// answer is remembered too, so fontconfig is asked once per name.
FontLibrary::Face& FontLibrary::FaceFor(const std::string& family) {
    auto it = byFamily_.find(family);
    if (it != byFamily_.end()) return *it->second;
    Face* face = &DefaultFace();
    Found found;
    if (Match(family, false, found)) {
        // Two family names can lead to the same file and index; sharing the face also shares its
        // cached advances and glyphs.
        auto same = std::find_if(faces_.begin(), faces_.end(), [&](const auto& f) {
            return f->path == found.path && f->index == found.index;
        });
        if (same != faces_.end())
            face = same->get();
        else if (Face* loaded = Load(found.family, found.path, found.index))
            face = loaded;
    }
    byFamily_[family] = face;
    return *face;
}

// The glyph index of `c`, where 0 means not covered: glyph 0 is the font's own "missing" shape.
std::uint32_t FontLibrary::Coverage(Face& face, char32_t c) {
    hb_codepoint_t glyph = 0;
    return hb_font_get_nominal_glyph(face.hb, c, &glyph) ? glyph : 0;
}

// Width in ems of one character by itself, without the kerning or ligatures that Shape applies. It
// is cached under the face asked for, even when another face supplies the glyph.
float FontLibrary::Advance(Face& face, char32_t c) {
    if (c < 0x20 && c != U'\t') return 0.0f;
    auto it = face.advances.find(c);
    if (it != face.advances.end()) return it->second;
    float em = 0.0f;
    if (c == U'\t') {
        // Goes one level deep only, since a space is not a tab. A space of 0.25 em makes a tab of
        // 1 em.
        em = 4.0f * Advance(face, U' ');
    } else {
        Face* f = FaceOf(face, c);
        // When no font covers the character, this is 0 and the width is that of the default face's
        // missing glyph, matching what Shape puts out.
        const std::uint32_t glyph = Coverage(*f, c);
        em = static_cast<float>(hb_font_get_glyph_h_advance(f->hb, glyph)) / f->unitsPerEm;
    }
    face.advances.emplace(c, em);
    return em;
}

// Picks the face that draws `c`: the one asked for, the default, then a fallback. It never returns
// null; a character nobody covers goes to the default face. Control characters stay with the face
// asked for, so they start no font search.
FontLibrary::Face* FontLibrary::FaceOf(Face& face, char32_t c) {
    if (c < 0x20 || Coverage(face, c)) return &face;
    if (&face != &DefaultFace() && Coverage(DefaultFace(), c)) return &DefaultFace();
    if (Face* other = Fallback(c)) return other;
    return &DefaultFace();
}

FontLibrary::Face* FontLibrary::Fallback(char32_t c) {
    // A stored null is an answer as well: no font was found for this character.
    if (auto it = fallback_.find(c); it != fallback_.end()) return it->second;
    Face* found = nullptr;
    // Faces already loaded first: one fallback font usually covers a whole script.
    for (const auto& f : faces_)
        if (Coverage(*f, c)) {
            found = f.get();
            break;
        }
    // Fontconfig names its nearest font even when that lacks the character, so the answer is
    // accepted only after its character set has been checked.
    if (!found) {
        FcPattern* pattern = FcPatternCreate();
        FcCharSet* want = FcCharSetCreate();
        FcCharSetAddChar(want, static_cast<FcChar32>(c));
        FcPatternAddCharSet(pattern, FC_CHARSET, want);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        FcCharSetDestroy(want);
        FcCharSet* has = nullptr;
        FcChar8* file = nullptr;
        FcChar8* family = nullptr;
        int index = 0;
        if (match && FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetHasChar(has, static_cast<FcChar32>(c)) &&
            FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetString(match, FC_FAMILY, 0, &family);
            const std::string path = reinterpret_cast<const char*>(file);
            auto same = std::find_if(faces_.begin(), faces_.end(),
                                     [&](const auto& f) { return f->path == path && f->index == index; });
            // Load may fail and leave null here. The family string belongs to the match, which is
            // therefore destroyed only after this.
            found = same != faces_.end()
                        ? same->get()
                        : Load(family ? reinterpret_cast<const char*>(family) : "", path, index);
        }
        if (match) FcPatternDestroy(match);
    }
    // Failures are kept too; otherwise every later use of an uncovered character would search the
    // system's fonts again.
    fallback_[c] = found;
    return found;
}

void FontLibrary::WarnMissing(char32_t c) {
    // One warning for the life of the library, however many characters are missing. Control
    // characters do not use it up.
    if (warnedMissing_ || c < 0x20) return;
    warnedMissing_ = true;
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    Log::Warning(std::string("No font here has a glyph for ") + code +
                 "; it shows as a box. Install the Debian package fonts-noto-cjk (Korean and Chinese) "
                 "or fonts-noto-core (other scripts)");
}

// Appends the glyphs of text[begin, end) to `out` without clearing it. Advances and offsets are in
// ems, so one result serves every pixel size: an advance of 600 in a font of 1000 units is 0.6 em,
// or 12 pixels at size 20.
void FontLibrary::Shape(const std::u32string& text, std::size_t begin, std::size_t end, Face& face,
                        std::vector<Shaped>& out) {
    std::size_t runStart = begin;
    while (runStart < end) {
        // A run of characters drawn by one face: the face asked for, else the default, else
        // the font fontconfig finds for the character.
        Face* f = FaceOf(face, text[runStart]);
        std::size_t runEnd = runStart + 1;
        while (runEnd < end && FaceOf(face, text[runEnd]) == f) ++runEnd;
        hb_buffer_clear_contents(buffer_);
        // HarfBuzz gets the whole text with the run marked inside it, so it sees the neighbouring
        // characters, and its cluster values index the full text rather than the run.
        hb_buffer_add_utf32(buffer_, reinterpret_cast<const std::uint32_t*>(text.data()),
                            static_cast<int>(text.size()), static_cast<unsigned>(runStart),
                            static_cast<int>(runEnd - runStart));
        // Reads direction, script and language off the characters just added, so it has to follow
        // them and be repeated for each run.
        hb_buffer_guess_segment_properties(buffer_);
        hb_shape(f->hb, buffer_, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer_, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer_, &count);
        for (unsigned i = 0; i < count; ++i) {
            // Uncovered characters end up in the default face, so glyph 0 there means that no font
            // had one. The cluster can index the text directly, as explained above.
            if (info[i].codepoint == 0 && f == &DefaultFace()) WarnMissing(text[info[i].cluster]);
            out.push_back({f,
                           info[i].codepoint,
                           info[i].cluster,
                           static_cast<float>(pos[i].x_advance) / f->unitsPerEm,
                           {static_cast<float>(pos[i].x_offset) / f->unitsPerEm,
                            static_cast<float>(pos[i].y_offset) / f->unitsPerEm}});
        }
        runStart = runEnd;
    }
}

namespace {

// The fill in the red channel and, with an outline, the widened glyph in the green one,
// so that an outlined glyph is one quad.
struct Layer {
    // Owned by the layer and released at the end of Rasterize. The bitmap points into this glyph
    // and stays null when there are no pixels to copy.
    FT_Glyph glyph = nullptr;
    const FT_Bitmap* bitmap = nullptr;
    int left = 0, top = 0;
};
using Layers = Layer[2];

// The glyph's outline at the face's current size, made bold or slanted as the style asks;
// null when it has none.
FT_Glyph LoadStyledOutline(FT_Face ft, std::uint32_t glyph, int pixelSize, Text::FontStyle style) {
    FT_Glyph outline = nullptr;
    // Bitmaps embedded in the font are refused because they could not be emboldened, slanted or
    // stroked.
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT) != 0) return nullptr;
    FT_GlyphSlot slot = ft->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        // The strength is in 1/64 pixel, hence the factor 64, and grows with the size. Only the
        // horizontal strength is set, so the glyph's height stays as it was.
        if (style == Text::FontStyle::Bold || style == Text::FontStyle::BoldAndItalic)
            FT_Outline_EmboldenXY(
                &slot->outline,
                static_cast<FT_Pos>(static_cast<float>(pixelSize) * FontLibrary::BoldExtra * 64.0f), 0);
        if (style == Text::FontStyle::Italic || style == Text::FontStyle::BoldAndItalic) {
            // In 16.16 fixed point, 0x3800 is 0.21875: a point 16 pixels above the baseline moves
            // 3.5 to the right, and one on the baseline stays put.
            FT_Matrix shear{0x10000, 0x3800, 0, 0x10000};  // about 12 degrees
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    // Copies the glyph out of the face's slot, which the next load overwrites. The caller owns the
    // copy.
    if (FT_Get_Glyph(slot, &outline) != 0) return nullptr;
    return outline;
}

// Takes `outline` over into the fill layer and, with `outlinePixels` above 0, a stroked copy
// in the outline layer.
void SplitLayers(FT_Glyph outline, int outlinePixels, FT_Stroker stroker, Layers& layers) {
    if (!outline) return;
    FT_Glyph_Copy(outline, &layers[0].glyph);
    if (outlinePixels > 0 && outline->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Glyph_Copy(outline, &layers[1].glyph);
        // The radius is in 1/64 pixel too: 2 pixels become 128.
        FT_Stroker_Set(stroker, static_cast<FT_Fixed>(outlinePixels * 64), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
        // Replaces the copy with its outer border only, a solid shape that lies under the fill and
        // extends past it by the radius.
        FT_Glyph_StrokeBorder(&layers[1].glyph, stroker, false, true);
    }
    FT_Done_Glyph(outline);
}

// Renders the layers to bitmaps and finds the box around them all (x from the pen, y up from
// the baseline); false when none has pixels.
bool RenderLayers(Layers& layers, glm::ivec2& lo, glm::ivec2& hi) {
    bool any = false;
    for (Layer& l : layers) {
        // On success the bitmap glyph takes the outline's place in the layer, and on failure the
        // outline stays, so either way the layer holds one glyph to release.
        if (!l.glyph || FT_Glyph_To_Bitmap(&l.glyph, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) continue;
        auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(l.glyph);
        const FT_Bitmap& bm = bitmapGlyph->bitmap;
        if (bm.width == 0 || bm.rows == 0 || bm.pixel_mode != FT_PIXEL_MODE_GRAY) continue;
        l.bitmap = &bm;
        l.left = bitmapGlyph->left;
        l.top = bitmapGlyph->top;
        // A bitmap with left 1, top 10, width 8 and 12 rows spans (1, -2) to (9, 10), as rows run
        // down from the top.
        const glm::ivec2 a{l.left, l.top - static_cast<int>(bm.rows)},
            b{l.left + static_cast<int>(bm.width), l.top};
        lo = any ? glm::min(lo, a) : a;
        hi = any ? glm::max(hi, b) : b;
        any = true;
    }
    return any;
}

// Interleaves the layers' bitmaps, one channel each, into `pixels` of the box [lo, hi).
void Compose(const Layers& layers, glm::ivec2 lo, glm::ivec2 hi, int channels,
             std::vector<std::uint8_t>& pixels) {
    // Rows run from the top of the box downwards. If the box is (-1, -4) to (11, 12) and the fill
    // has left 1 and top 10, the fill starts 2 columns in and 2 rows down.
    const glm::ivec2 size = hi - lo;
    const auto width = static_cast<std::size_t>(size.x), depth = static_cast<std::size_t>(channels);
    pixels.assign(width * static_cast<std::size_t>(size.y) * depth, 0);
    // An atlas of one channel takes the fill alone.
    for (int k = 0; k < 2 && k < channels; ++k) {
        const Layer& l = layers[k];
        if (!l.bitmap) continue;
        const auto dx = static_cast<std::size_t>(l.left - lo.x), dy = static_cast<std::size_t>(hi.y - l.top);
        for (unsigned y = 0; y < l.bitmap->rows; ++y)
            for (unsigned x = 0; x < l.bitmap->width; ++x)
                pixels[((dy + y) * width + dx + x) * depth + static_cast<std::size_t>(k)] =
                    l.bitmap->buffer[static_cast<std::ptrdiff_t>(y) * l.bitmap->pitch + x];
    }
}

}  // namespace

const FontLibrary::Glyph* FontLibrary::Rasterize(Face& face, std::uint32_t glyph, int pixelSize,
                                                 Text::FontStyle style, int outlinePixels) {
    // A new generation means that the stored atlas positions no longer hold. Clearing the cache
    // also ends the pointers returned by earlier calls, so callers must not keep them across a
    // change.
    if (atlasGeneration_ != atlas_.Generation()) {
        glyphs_.clear();
        atlasGeneration_ = atlas_.Generation();
    }
    // Negative outline widths share the entry of 0.
    const Key key{&face, glyph, pixelSize, static_cast<int>(style), std::max(outlinePixels, 0)};
    auto it = glyphs_.find(key);
    // A stored size of 0 marks a glyph without pixels, such as a space: it gives null and is not
    // drawn again.
    if (it != glyphs_.end()) return it->second.size.x > 0 ? &it->second : nullptr;

    // The size is state of the FreeType face, so it must be set before the outline is loaded. A
    // width of 0 means the same as the height.
    if (face.pixelSize != pixelSize) {
        FT_Set_Pixel_Sizes(face.ft, 0, static_cast<FT_UInt>(pixelSize));
        face.pixelSize = pixelSize;
    }
    Layers layers;
    SplitLayers(LoadStyledOutline(face.ft, glyph, pixelSize, style), key.outline, stroker_, layers);
    Glyph made;
    glm::ivec2 lo{0}, hi{0};
    if (RenderLayers(layers, lo, hi)) {
        made.size = hi - lo;
        // From the pen to the left edge, and from the baseline up to the top edge.
        made.bearing = {lo.x, hi.y};
        const int channels = atlas_.Channels();
        Compose(layers, lo, hi, channels, scratch_);
        const int pitch = made.size.x * channels;
        if (!atlas_.Insert(made.size, scratch_.data(), pitch, made.atlas)) {
            // Full at its largest: start again with what this frame and the next need.
            atlas_.Clear();
            glyphs_.clear();
            atlasGeneration_ = atlas_.Generation();
            // If the glyph does not fit even the emptied atlas, it is recorded as having no
            // pixels.
            if (!atlas_.Insert(made.size, scratch_.data(), pitch, made.atlas)) made.size = {0, 0};
        }
    }
    // Only now, because Compose reads bitmaps that live inside these glyphs.
    for (Layer& l : layers)
        if (l.glyph) FT_Done_Glyph(l.glyph);
    // Blank glyphs are stored as well, which is what the early return above relies on.
    auto [slot, inserted] = glyphs_.emplace(key, made);
    (void)inserted;
    return slot->second.size.x > 0 ? &slot->second : nullptr;
}

}  // namespace engine
