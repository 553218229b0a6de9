#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Color.h"

namespace engine {

/// An RGBA8 picture in memory, made in code. The renderer uploads it and uploads it again
/// whenever `version` changes.
struct Texture {
    /// `NearestMipmap`: the nearest texel of the mipmap level that fits, filtered only where
    /// the picture is magnified. One fetch a pixel instead of four, for a large tiled picture
    /// seen minified almost everywhere (the sea), where a software rasteriser spends most of
    /// a frame sampling it and the levels already smooth it.
    enum class Filter { Nearest, Linear, NearestMipmap };
    enum class Wrap { Clamp, Repeat };

    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4, rows from the bottom up
    Filter filter = Filter::Linear;
    Wrap wrap = Wrap::Clamp;
    std::uint32_t version = 1;

    static std::shared_ptr<Texture> Create(std::string name, int width, int height,
                                           Color fill = colors::White) {
        auto t = std::make_shared<Texture>();
        t->name = std::move(name);
        t->width = width;
        t->height = height;
        t->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
        for (std::size_t i = 0; i < t->pixels.size(); i += 4) t->SetAt(i, fill);
        return t;
    }
    void SetPixel(int x, int y, Color c) { SetAt(Offset(x, y), c); }
    Color GetPixel(int x, int y) const {
        const std::size_t i = Offset(x, y);
        return {pixels[i] / 255.0f, pixels[i + 1] / 255.0f, pixels[i + 2] / 255.0f, pixels[i + 3] / 255.0f};
    }

private:
    std::size_t Offset(int x, int y) const {
        return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
               4;
    }

    void SetAt(std::size_t i, Color c) {
        auto to8 = [](float v) {
            // Clamping comes first because converting an out-of-range float to a byte is
            // undefined. Adding 0.5 rounds to nearest: 0.5 becomes 128, which reads back as about
            // 0.502.
            return static_cast<std::uint8_t>(v <= 0 ? 0 : v >= 1 ? 255 : v * 255.0f + 0.5f);
        };
        pixels[i] = to8(c.r);
        pixels[i + 1] = to8(c.g);
        pixels[i + 2] = to8(c.b);
        pixels[i + 3] = to8(c.a);
    }
};

}  // namespace engine
