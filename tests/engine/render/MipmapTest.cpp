#include "engine/render/Mipmap.h"

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace engine {
namespace {

// Opaque grey pixels of these values.
std::vector<std::uint8_t> Grey(const std::vector<int>& values) {
    std::vector<std::uint8_t> pixels;
    for (int v : values)
        for (int c : {v, v, v, 255}) pixels.push_back(static_cast<std::uint8_t>(c));
    return pixels;
}

std::vector<int> Reds(const MipLevel& level) {
    std::vector<int> reds;
    for (std::size_t i = 0; i < level.pixels.size(); i += 4) reds.push_back(level.pixels[i]);
    return reds;
}

TEST(Mipmap, EachPixelIsTheBilinearSampleAtItsCentre) {
    const struct {
        const char* what;
        int width, height;
        std::vector<int> values;  // rows in order
        int expectWidth, expectHeight;
        std::vector<int> expect;
    } cases[] = {
        // An even size halves to the 2 x 2 average, rounded as the driver's sampler does.
        {"2 x 2 to its average", 2, 2, {0, 10, 20, 30}, 1, 1, {15}},
        {"4 x 1 in pairs", 4, 1, {0, 100, 200, 250}, 2, 1, {50, 225}},
        // An odd size samples between pixels: three to one is the middle pixel itself, five to
        // two falls a quarter from the ends.
        {"3 x 1 to its middle", 3, 1, {0, 200, 90}, 1, 1, {200}},
        {"5 x 1 to two", 5, 1, {0, 100, 7, 0, 100}, 2, 1, {75, 25}},
        {"a column halves too", 1, 4, {0, 100, 200, 250}, 1, 2, {50, 225}},
        {"1 x 1 stays", 1, 1, {42}, 1, 1, {42}},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> pixels = Grey(c.values);
        const MipLevel level = NextMipLevel(pixels.data(), c.width, c.height);
        EXPECT_EQ(level.width, c.expectWidth) << c.what;
        EXPECT_EQ(level.height, c.expectHeight) << c.what;
        EXPECT_EQ(Reds(level), c.expect) << c.what;
        EXPECT_EQ(level.pixels, Grey(c.expect)) << c.what << ": the other channels follow the first";
    }
}

TEST(Mipmap, ChannelsAreFilteredEachOnItsOwn) {
    const std::vector<std::uint8_t> pixels = {0, 100, 200, 255, 100, 0, 50, 0};
    EXPECT_EQ(NextMipLevel(pixels.data(), 2, 1).pixels, (std::vector<std::uint8_t>{50, 50, 125, 128}));
}

TEST(Mipmap, AChainOfAnUnevenSizeEndsAtOnePixelOfTheSameColour) {
    // 640 x 80, as a banner: its sizes go odd (40 x 5, 20 x 2) before they reach one pixel.
    int width = 640, height = 80, levels = 0;
    std::vector<std::uint8_t> pixels = Grey(std::vector<int>(static_cast<std::size_t>(width) * height, 77));
    while (width > 1 || height > 1) {
        MipLevel level = NextMipLevel(pixels.data(), width, height);
        ASSERT_EQ(level.width, std::max(width / 2, 1));
        ASSERT_EQ(level.height, std::max(height / 2, 1));
        ASSERT_EQ(level.pixels, Grey(std::vector<int>(level.pixels.size() / 4, 77))) << level.width;
        width = level.width;
        height = level.height;
        pixels = std::move(level.pixels);
        ++levels;
    }
    EXPECT_EQ(levels, 9);
}

}  // namespace
}  // namespace engine
