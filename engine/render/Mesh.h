#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/render/Color.h"

namespace engine {

/// Triangles with normals, vertex colours and texture coordinates, made in code. The renderer
/// uploads it and again whenever `version` changes.
struct Mesh {
    struct Vertex {
        glm::vec3 position{0.0f};
        glm::vec3 normal{0, 1, 0};
        Color color{1, 1, 1, 1};
        glm::vec2 uv{0.0f};
    };
    std::string name;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
    std::uint32_t version = 1;

    /// Smallest and largest corner of the vertices; both zero for an empty mesh.
    glm::vec3 BoundsMin() const;
    glm::vec3 BoundsMax() const;
};

}  // namespace engine
