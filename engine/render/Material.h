#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/render/Color.h"
#include "engine/render/Texture.h"

namespace engine {

/// How a surface is drawn. Renderers share a material through a shared pointer, so changing
/// one (a scrolling sea's texture offset) changes every object that uses it.
struct Material {
    enum class Shading {
        Lit,          // colour × texture × vertex colour, lit by the world light, fogged
        Unlit,        // colour × texture × vertex colour, fogged
        Transparent,  // as Unlit, blended by alpha, drawn after the opaque things
        Additive,     // as Unlit, added to what lies behind (glows, sparks)
        SkyGradient,  // a dome from `color` at the zenith to `secondaryColor` at the horizon
    };

    std::string name;
    Shading shading = Shading::Lit;
    Color color{1, 1, 1, 1};
    Color secondaryColor{1, 1, 1, 1};
    std::shared_ptr<Texture> texture;
    glm::vec2 mainTextureOffset{0.0f};
    glm::vec2 mainTextureScale{1.0f};

    static std::shared_ptr<Material> Create(std::string name, Color color, Shading shading = Shading::Lit) {
        auto m = std::make_shared<Material>();
        m->name = std::move(name);
        m->color = color;
        m->shading = shading;
        return m;
    }
    bool IsTransparent() const {
        return shading == Shading::Transparent || shading == Shading::Additive || color.a < 0.999f;
    }
};

}  // namespace engine
