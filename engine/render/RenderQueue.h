#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/render/Color.h"

namespace engine {

class Camera;
class Light;
class MeshRenderer;
class Scene;
struct Material;
struct Mesh;
struct Sprite;

/// The world of one frame as a renderer draws it: the camera and light in use, the opaque
/// meshes grouped so that equal ones can be drawn together, and everything blended (sprites,
/// transparent meshes) from back to front. Gathered anew each frame; the vectors keep their
/// memory from frame to frame.
class RenderQueue {
public:
    struct MeshDraw {
        const MeshRenderer* renderer = nullptr;
        const Mesh* mesh = nullptr;
        const Material* material = nullptr;
        glm::mat4 model{1.0f};
        /// The model matrix mirrors (negative determinant), so faces wind the other way.
        bool mirrored = false;
        /// Distance in front of the camera, along its view.
        float depth = 0.0f;
    };
    struct SpriteDraw {
        const Sprite* sprite = nullptr;
        Color color{1.0f};
        bool additive = false;
        /// World corners: bottom left, bottom right, top right, top left.
        std::array<glm::vec3, 4> corners{};
        float depth = 0.0f;
        int sortingOrder = 0;
    };
    struct Blended {
        enum class Kind : std::uint8_t { Mesh, Sprite };
        Kind kind;
        std::uint32_t index;  // into blendedMeshes or sprites
    };

    const Camera* camera = nullptr;
    glm::mat4 view{1.0f};
    glm::mat4 projection{1.0f};
    glm::vec3 cameraPosition{0.0f};
    glm::vec3 cameraForward{0, 0, 1};
    const Light* light = nullptr;
    /// Towards the light (the opposite of where it shines), unit length; zero without a light.
    glm::vec3 toLight{0.0f};

    /// Sorted by material, then mesh, then winding.
    std::vector<MeshDraw> opaque;
    std::vector<MeshDraw> blendedMeshes;
    std::vector<SpriteDraw> sprites;
    /// Far to near; at equal depth lower sorting orders first, then creation order.
    std::vector<Blended> blended;

    /// Collects what `scene` draws on a screen of `screenSize` pixels. Without an active
    /// camera nothing of the world is drawn.
    void Gather(const Scene& scene, glm::vec2 screenSize);
    void Clear();

private:
    // The phases of Gather, in order.
    void LookThroughCamera(const Scene& scene, glm::vec2 screenSize);
    void GatherMeshes(const Scene& scene);
    void GatherSprites(const Scene& scene);
    void SortBlended();
    /// Distance of `p` in front of the camera, along its view.
    float DepthOf(const glm::vec3& p) const;
};

}  // namespace engine
