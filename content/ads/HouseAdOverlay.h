#pragma once

#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/online/HouseAdDisplay.h"

namespace tovira::content {

/// The house ads' canvas, above every screen and the fade: a banner strip across the bottom,
/// the full-screen panel with its close button ("HouseAdClose"), and the loading message a
/// show request shows while it waits.
class HouseAdOverlay {
public:
    struct Result {
        HouseAdDisplay* display = nullptr;
        engine::SceneObject* loadingMsg = nullptr;
        engine::Text* debugString = nullptr;
    };

    static Result Build(engine::Scene& scene);
};

}  // namespace tovira::content
