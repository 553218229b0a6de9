#pragma once

#include <glm/vec4.hpp>

namespace engine {

/// Linear RGBA, each channel 0…1.
using Color = glm::vec4;

namespace colors {
inline constexpr Color White{1, 1, 1, 1};
inline constexpr Color Black{0, 0, 0, 1};
inline constexpr Color Clear{0, 0, 0, 0};
inline constexpr Color Red{1, 0, 0, 1};
inline constexpr Color Yellow{1, 0.92f, 0.016f, 1};
}  // namespace colors

/// A colour from 0…255 channels.
inline constexpr Color Rgb(int r, int g, int b, int a = 255) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

}  // namespace engine
