#pragma once

#include <memory>

#include "engine/render/Color.h"
#include "engine/render/Material.h"

namespace engine {

/// The world's sky, fog and ambient light, shared by everything drawn.
struct Environment {
    /// Drawn behind everything; a `SkyGradient` material gives a dome.
    static inline std::shared_ptr<Material> skyMaterial;
    static inline bool fog = true;
    static inline Color fogColor{0.7f, 0.8f, 0.9f, 1.0f};
    /// Exponential-squared fog: visibility = exp(−(density × distance)²).
    static inline float fogDensity = 0.02f;
    static inline Color ambientLight{0.35f, 0.35f, 0.4f, 1.0f};

    static void Reset() {
        skyMaterial.reset();
        fog = true;
        fogColor = {0.7f, 0.8f, 0.9f, 1.0f};
        fogDensity = 0.02f;
        ambientLight = {0.35f, 0.35f, 0.4f, 1.0f};
    }
};

}  // namespace engine
