#pragma once

#include "engine/scene/SceneObject.h"
#include "game/play/ShipController.h"

namespace tovira::content {

/// The player's ship under its lane carrier: the six ship models (hidden until one is chosen)
/// with their wakes, points and contact volumes, the hit-point counter, the effects and the
/// `ShipController` that switches them.
class PlayerShipBuilder {
public:
    struct Result {
        ShipController* ship = nullptr;
        /// The parent of the six models, blinked while the ship is invulnerable.
        engine::SceneObject* models = nullptr;
    };

    static Result Build(engine::SceneObject& lr);
};

}  // namespace tovira::content
