#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/render/Color.h"
#include "engine/render/MeshBuilder.h"

namespace tovira::content {

/// The rigging every sailing ship of the play is built from, the player's and the enemies'.
class ShipParts {
public:
    /// A flat, two-sided panel through the given corners (a sail, a flag): a fan from the first.
    static void Panel(engine::MeshBuilder& b, const std::vector<glm::vec3>& corners, engine::Color colour);
    /// A square sail hung from a yard at `top`, slightly bellied forwards.
    static void SquareSail(engine::MeshBuilder& b, glm::vec3 top, float width, float height,
                           engine::Color cloth, engine::Color yard);
    static void Mast(engine::MeshBuilder& b, glm::vec3 foot, float height, engine::Color wood);
    /// A pennant flying aft from `at`.
    static void Flag(engine::MeshBuilder& b, glm::vec3 at, float size, engine::Color colour);
};

}  // namespace tovira::content
