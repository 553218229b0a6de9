#include "engine/render/Mipmap.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Where a smaller level's pixel centre falls among the larger level's pixel centres: the
// two neighbours and the weight of the second.
struct Tap {
    int first, second;
    int weight;  // of the second, in 256ths
};

std::vector<Tap> Taps(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    const float ratio = static_cast<float>(from) / static_cast<float>(to);
    for (int i = 0; i < to; ++i) {
        const float at = (static_cast<float>(i) + 0.5f) * ratio - 0.5f;
        const float lower = std::floor(at);
        const int first = static_cast<int>(lower);
        taps[static_cast<std::size_t>(i)] = {std::clamp(first, 0, from - 1),
                                             std::clamp(first + 1, 0, from - 1),
                                             static_cast<int>(std::lround((at - lower) * 256.0f))};
    }
    return taps;
}

}  // namespace

MipLevel NextMipLevel(const std::uint8_t* pixels, int width, int height) {
    MipLevel level;
    level.width = std::max(width / 2, 1);
    level.height = std::max(height / 2, 1);
    level.pixels.resize(static_cast<std::size_t>(level.width) * static_cast<std::size_t>(level.height) * 4);
    const std::vector<Tap> xs = Taps(width, level.width), ys = Taps(height, level.height);
    auto at = [&](int x, int y, int c) {
        return static_cast<int>(pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                        static_cast<std::size_t>(x)) *
                                           4 +
                                       static_cast<std::size_t>(c)]);
    };
    // As llvmpipe's sampler blends eight-bit colours (weights in 256ths, rounded), so that
    // the levels are the very ones its own generation made.
    auto lerp = [](int a, int b, int w) { return a + (((b - a) * w + 128) >> 8); };
    std::uint8_t* out = level.pixels.data();
    for (const Tap& y : ys)
        for (const Tap& x : xs)
            for (int c = 0; c < 4; ++c) {
                const int low = lerp(at(x.first, y.first, c), at(x.second, y.first, c), x.weight);
                const int high = lerp(at(x.first, y.second, c), at(x.second, y.second, c), x.weight);
                *out++ = static_cast<std::uint8_t>(lerp(low, high, y.weight));
            }
    return level;
}

}  // namespace engine
