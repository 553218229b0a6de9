#pragma once

#include <glm/vec3.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "game/field/WorldManager.h"

namespace tovira::content {

/// The world of a play: the camera behind and above the ship, the sun, the endless scrolling
/// sea, the weather, and the `WorldManager` that applies the five looks.
class WorldBuilder {
public:
    // The camera rides with the ship along the course but not across the lanes, so the three
    // lanes stay put on screen: the ship sits in the lower third and the lanes fill the width.
    static constexpr glm::vec3 CameraPosition{0.0f, 4.0f, -6.0f};
    static constexpr glm::vec3 CameraEuler{21.0f, 0.0f, 0.0f};
    static constexpr float CameraFieldOfView = 52.0f;
    /// One tile of the sea's texture covers this many units.
    static constexpr float SeaTile = 4.0f;
    /// The sea's texture scrolls at the cruising speed, so the waves seem to stand still.
    static constexpr float SeaScroll = 2.0f / SeaTile;

    struct Result {
        engine::Camera* camera = nullptr;
        engine::Light* light = nullptr;
        engine::MeshRenderer* sea = nullptr;
        WorldManager* world = nullptr;
    };

    /// `root` holds the light and the world manager; `advance` (moving along the course with
    /// the ship) holds the camera, the sea and the weather.
    static Result Build(engine::SceneObject& root, engine::SceneObject& advance);
};

}  // namespace tovira::content
