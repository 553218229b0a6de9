#pragma once

#include <glm/vec3.hpp>

#include "engine/scene/Component.h"

namespace tovira {

/// Turns its object once, when it starts, by a random part of `roll` about its own axes; one
/// random factor serves all three axes.
class RandomRoll : public engine::Component {
public:
    glm::vec3 roll{0.0f};

protected:
    void OnStart() override;
};

}  // namespace tovira
