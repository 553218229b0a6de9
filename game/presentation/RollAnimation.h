#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace tovira {

/// Turns its object steadily about its own axes: `rollSpeed` degrees per sixtieth of a
/// second, whatever the frame rate.
class RollAnimation : public engine::Component {
public:
    glm::vec3 rollSpeed{0.0f};

protected:
    void OnUpdate() override;
};

}  // namespace tovira
