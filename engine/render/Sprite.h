#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Texture.h"

namespace engine {

/// A rectangle of a texture, drawn by sprite renderers and UI images.
struct Sprite {
    std::string name;
    std::shared_ptr<Texture> texture;
    /// The part of the texture, in 0…1 texture coordinates: x, y (bottom left), width, height.
    glm::vec4 uvRect{0, 0, 1, 1};
    /// World units per texture pixel side: a 64-pixel sprite at 64 is one unit wide.
    float pixelsPerUnit = 100.0f;
    /// The point the sprite is placed by, in 0…1 of its rectangle.
    glm::vec2 pivot{0.5f, 0.5f};

    /// Size in pixels of the texture rectangle.
    glm::vec2 PixelSize() const {
        if (!texture) return {0, 0};
        return {uvRect.z * static_cast<float>(texture->width),
                uvRect.w * static_cast<float>(texture->height)};
    }
    glm::vec2 WorldSize() const { return PixelSize() / pixelsPerUnit; }
};

}  // namespace engine
