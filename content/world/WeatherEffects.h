#pragma once

#include "engine/scene/SceneObject.h"

namespace tovira::content {

/// The weather of rainy worlds. Both objects are built hidden; the world manager shows them.
class WeatherEffects {
public:
    /// Streaks falling past the camera and rings spreading where drops hit the sea, under the
    /// advancing carrier; `cameraPosition`/`cameraEuler` are the camera's place there, so
    /// the streaks fall across its view.
    static engine::SceneObject& Rain(engine::SceneObject& advance, glm::vec3 cameraPosition,
                                     glm::vec3 cameraEuler);
    /// A flash over the whole view with a bolt in the sky, under the camera.
    static engine::SceneObject& Thunder(engine::SceneObject& camera);
};

}  // namespace tovira::content
