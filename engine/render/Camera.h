#pragma once

#include <glm/mat4x4.hpp>

#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

/// A perspective camera looking along its object's forward (+z) axis. The scene is drawn
/// through the first active camera, in creation order.
class Camera : public Component {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200.0f;
    Color backgroundColor{0.2f, 0.3f, 0.5f, 1.0f};

    glm::mat4 ViewMatrix() const;
    glm::mat4 ProjectionMatrix(float aspect) const;
    /// Screen point (pixels, y up) of a world point, and its depth along the view.
    glm::vec3 WorldToScreenPoint(const glm::vec3& world, glm::vec2 screenSize) const;
};

}  // namespace engine
