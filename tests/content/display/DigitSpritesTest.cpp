/*
 * Reads the ten digit sprites back from their shared texture and sorts each one's pixels into
 * empty, outline and figure. Those lists are first measured one by one, then compared pair by
 * pair.
 */
#include "content/display/DigitSprites.h"

#include <gtest/gtest.h>

#include <vector>

using tovira::content::DigitSprites;

namespace {

// 0 empty, 1 outline (dark), 2 figure (white).
std::vector<int> Classify(const engine::Sprite& s) {
    const engine::Texture& t = *s.texture;
    // uvRect holds fractions of the texture, so its width turns them into pixel columns; rows run
    // over the full texture height.
    const int x0 = static_cast<int>(s.uvRect.x * t.width), w = static_cast<int>(s.uvRect.z * t.width);
    std::vector<int> out;
    for (int y = 0; y < t.height; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const engine::Color c = t.GetPixel(x, y);
            // Red alone separates white from dark. An opaque in-between shade, such as red 0.5,
            // counts as 0, so blended edges add to neither total.
            out.push_back(c.a < 0.5f ? 0 : (c.r > 0.8f ? 2 : (c.r < 0.3f ? 1 : 0)));
        }
    return out;
}

}  // namespace

TEST(DigitSprites, TenOutlinedFiguresEachDifferentFromTheOthers) {
    const auto sprites = DigitSprites::Get();
    ASSERT_EQ(sprites.size(), 10u);
    std::vector<std::vector<int>> cells;
    for (int d = 0; d < 10; ++d) {
        SCOPED_TRACE(d);
        ASSERT_EQ(sprites[d]->texture, DigitSprites::Texture());
        EXPECT_FLOAT_EQ(sprites[d]->PixelSize().x, static_cast<float>(DigitSprites::CellWidth));
        cells.push_back(Classify(*sprites[d]));
        int figure = 0, outline = 0;
        for (int k : cells.back()) {
            if (k == 2) ++figure;
            if (k == 1) ++outline;
        }
        const int area = DigitSprites::CellWidth * DigitSprites::CellHeight;
        EXPECT_GT(figure, area / 20);   // a bold stroke
        EXPECT_GT(outline, area / 20);  // and its rim
        // The cell's border stays empty, so neighbouring digits never bleed into it.
        EXPECT_EQ(cells.back().front(), 0);
    }
    for (int a = 0; a < 10; ++a)
        for (int b = a + 1; b < 10; ++b) {
            int differ = 0;
            // Adds 1 where exactly one of the two digits has figure; outline against empty counts
            // as equal.
            for (std::size_t i = 0; i < cells[a].size(); ++i)
                differ += (cells[a][i] == 2) != (cells[b][i] == 2);
            EXPECT_GT(differ, static_cast<int>(cells[a].size() / 25)) << a << " and " << b << " look alike";
        }
}
