#pragma once

#include <cstdint>
#include <vector>

namespace engine {

/// The next smaller level of an RGBA8 picture's mipmap chain, made on the processor: half
/// the size in each direction (at least 1), each pixel the bilinear sample of the larger
/// level at its centre, edges clamped. That is what a driver's own mipmap generation draws
/// (an exact 2 × 2 average where a size halves evenly), without the shader a software driver
/// would compile for it the first time, in the middle of a frame.
struct MipLevel {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width × height × 4
};

MipLevel NextMipLevel(const std::uint8_t* pixels, int width, int height);

}  // namespace engine
