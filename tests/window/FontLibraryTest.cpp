// Fonts found on the system, their metrics, shaping and the glyph atlas.
#include "engine/backend/sdl/FontLibrary.h"

#include <gtest/gtest.h>

#include "engine/backend/sdl/FreeTypeFontMetrics.h"
#include "engine/backend/sdl/GlyphAtlas.h"
#include "tests/window/WindowTestContext.h"

namespace engine {
namespace {

// The face's numbers are fractions of the font size, so a full-width kana advances by about 1 and
// the descender, below the baseline, is negative. The ranges are wide because the font is
// whichever one the system offers.
TEST(FontLibrary, TheDefaultFontHasJapaneseGlyphsAndSaneMetrics) {
    FontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.Open(error)) << error;
    FontLibrary::Face& face = fonts.DefaultFace();
    EXPECT_FALSE(face.family.empty());
    EXPECT_NEAR(fonts.Advance(face, U'ゲ'), 1.0f, 0.1f) << face.family;
    EXPECT_GT(fonts.Advance(face, U'A'), 0.3f);
    EXPECT_LT(fonts.Advance(face, U'A'), 0.8f);
    EXPECT_EQ(fonts.Advance(face, U'\n'), 0.0f);
    EXPECT_GT(face.lineHeight, 0.9f);
    EXPECT_GT(face.ascender, 0.5f);
    EXPECT_LT(face.descender, 0.0f);

    FreeTypeFontMetrics metrics(fonts);
    EXPECT_FLOAT_EQ(metrics.Advance(U'ゲ', 50, Text::FontStyle::Normal), 50 * fonts.Advance(face, U'ゲ'));
    EXPECT_GT(metrics.Advance(U'A', 50, Text::FontStyle::Bold),
              metrics.Advance(U'A', 50, Text::FontStyle::Normal));
    EXPECT_FLOAT_EQ(metrics.LineHeight(40), 40 * face.lineHeight);

    // Compared by address: an unknown or empty family must give the very same `Face` object as the
    // default, not an equal copy.
    EXPECT_EQ(&fonts.FaceFor("No Such Family Anywhere"), &face);
    EXPECT_EQ(&fonts.FaceFor(""), &face);
}

TEST(FontLibrary, ShapingKeepsOneGlyphPerCharacterWithItsCluster) {
    FontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.Open(error)) << error;
    const std::u32string text = U"xAゲ1";
    std::vector<FontLibrary::Shaped> shaped;
    // Shaping starts at index 1 of four characters, which leaves three glyphs. Their clusters are
    // 1, 2 and 3, because they count from the start of the whole text and not of the shaped part.
    fonts.Shape(text, 1, text.size(), fonts.DefaultFace(), shaped);
    ASSERT_EQ(shaped.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shaped[i].cluster, i + 1);
        EXPECT_NE(shaped[i].glyph, 0u) << "no glyph for character " << i + 1;
        EXPECT_NEAR(shaped[i].advance, fonts.Advance(fonts.DefaultFace(), text[i + 1]), 0.02f);
    }
}

TEST(FontLibrary, GlyphsAreRasterisedOnceAndOutlinesAreLarger) {
    FontLibrary fonts;
    std::string error;
    ASSERT_TRUE(fonts.Open(error)) << error;
    FontLibrary::Face& face = fonts.DefaultFace();
    std::vector<FontLibrary::Shaped> shaped;
    fonts.Shape(U"A ", 0, 2, face, shaped);
    const auto* a = fonts.Rasterize(face, shaped[0].glyph, 32, Text::FontStyle::Normal, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_GT(a->size.y, 16);
    EXPECT_LT(a->size.y, 34);
    // The same pointer must come back, which shows that the bitmap was kept and not made again.
    EXPECT_EQ(fonts.Rasterize(face, shaped[0].glyph, 32, Text::FontStyle::Normal, 0), a) << "made twice";
    EXPECT_EQ(fonts.Rasterize(face, shaped[1].glyph, 32, Text::FontStyle::Normal, 0), nullptr)
        << "a space has no pixels";
    const auto* outlined = fonts.Rasterize(face, shaped[0].glyph, 32, Text::FontStyle::Normal, 3);
    ASSERT_NE(outlined, nullptr);
    // A 3-pixel outline adds to both sides: a glyph 20 pixels wide becomes about 26, and its left
    // edge moves 3 further left. The tolerance leaves room for rounding to whole pixels.
    EXPECT_NEAR(outlined->size.x, a->size.x + 6, 2);
    EXPECT_NEAR(outlined->bearing.x, a->bearing.x - 3, 1);
    const auto* bold = fonts.Rasterize(face, shaped[0].glyph, 32, Text::FontStyle::Bold, 0);
    ASSERT_NE(bold, nullptr);
    EXPECT_GT(bold->size.x, a->size.x);
}

TEST(GlyphAtlas, GrowsWithoutMovingWhatItHoldsAndNeverOverlaps) {
    // Starts at 64 and may grow to 256. At the first size only a few of the sixty bitmaps fit, so
    // the loop forces it to grow while it already holds some.
    GlyphAtlas atlas(64, 256);
    std::vector<std::uint8_t> bitmap(20 * 30);
    struct Placed {
        glm::ivec2 at;
        std::uint8_t value;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 60; ++i) {
        // Each bitmap is filled with its own value, 1 to 60, so a pixel read back tells which
        // bitmap it belongs to.
        const auto value = static_cast<std::uint8_t>(i + 1);
        std::fill(bitmap.begin(), bitmap.end(), value);
        glm::ivec2 at;
        if (!atlas.Insert({20, 30}, bitmap.data(), 20, at)) break;
        placed.push_back({at, value});
    }
    ASSERT_GT(atlas.Size().y, 64);
    // 256 × 256 holds 12 × 8 slots of 21 × 31; 60 fit.
    ASSERT_EQ(placed.size(), 60u);
    // The pixels are indexed with the atlas's final width, while `at` dates from the insertion.
    // Both agree only if growing copied each row to the same coordinates.
    for (const Placed& p : placed)
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(atlas.Pixels()[static_cast<std::size_t>(p.at.y + y) * atlas.Size().x + p.at.x + x],
                          p.value)
                    << "glyph " << int(p.value) << " was overwritten or moved";
    // Taking the dirty range also resets it, so a second call with no insertion between them
    // reports nothing.
    const auto dirty = atlas.TakeDirty();
    EXPECT_TRUE(dirty.resized);
    EXPECT_EQ(atlas.TakeDirty().last, 0) << "nothing changed since";

    glm::ivec2 at;
    // The refusal has to come before any pixel is read: `bitmap` holds 600 bytes, and 300 × 10
    // would need 3000.
    EXPECT_FALSE(atlas.Insert({300, 10}, bitmap.data(), 300, at)) << "wider than the largest atlas";
    const auto generation = atlas.Generation();
    atlas.Clear();
    // The generation changes on a clear, which lets a holder of earlier positions notice that they
    // no longer apply.
    EXPECT_NE(atlas.Generation(), generation);
    EXPECT_TRUE(atlas.Insert({20, 30}, bitmap.data(), 20, at));
    EXPECT_EQ(at, glm::ivec2(0, 0));
}

}  // namespace
}  // namespace engine
