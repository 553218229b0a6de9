#pragma once

#include "engine/scene/SceneObject.h"

namespace tovira::content {

/// The invisible walls that travel with the ship: "playerOutside" ahead, where the player's
/// bombs vanish; "enemyOutside" behind, where enemy bombs vanish; and the clearing boundary
/// tagged "EnemyOutside" further behind, where what the ship has passed is removed.
class CourseBoundaries {
public:
    static constexpr float PlayerOutsideZ = 30.0f;
    static constexpr float EnemyOutsideZ = -3.5f;
    static constexpr float ClearZ = -6.0f;

    /// Adds the three under `advance` (the object that moves along the course with the ship).
    static void Build(engine::SceneObject& advance);
};

}  // namespace tovira::content
