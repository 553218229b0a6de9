#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace tovira {

/// Moves its object's children (rain streaks) through a box in its own space, wrapping them
/// round to the top when they leave the bottom; on game time, so a pause freezes the rain.
class RainFall : public engine::Component {
public:
    /// Units per second, in the object's space.
    glm::vec3 velocity{-1.5f, -14.0f, 0.0f};
    /// The box the streaks fall through, centred on the object.
    glm::vec3 halfSize{4.0f, 6.0f, 5.0f};

protected:
    void OnUpdate() override;
};

}  // namespace tovira
