/*
 * Finds the corners of a mesh's bounding box by scanning every vertex on each call, including
 * vertices that no triangle uses; nothing is cached.
 */
#include "engine/render/Mesh.h"

#include <glm/common.hpp>

namespace engine {

glm::vec3 Mesh::BoundsMin() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 m = vertices.front().position;
    for (const auto& v : vertices) m = glm::min(m, v.position);
    return m;
}

glm::vec3 Mesh::BoundsMax() const {
    if (vertices.empty()) return glm::vec3(0.0f);
    glm::vec3 m = vertices.front().position;
    for (const auto& v : vertices) m = glm::max(m, v.position);
    return m;
}

}  // namespace engine
