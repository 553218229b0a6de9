#pragma once

#include <glm/vec2.hpp>

namespace engine {

class Scene;

/// Draws a scene: the world through its first active camera, then the user interface.
/// The window backend has the OpenGL one; headless runs draw nothing and have no renderer.
class Renderer {
public:
    virtual ~Renderer() = default;
    /// Draws one frame of `scene` into the current target of `size` pixels. Meshes and
    /// textures are sent to the device the first time they are drawn and again whenever
    /// their `version` changes.
    virtual void Render(const Scene& scene, glm::ivec2 size) = 0;
};

}  // namespace engine
