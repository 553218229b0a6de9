#pragma once

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/play/UiController.h"

namespace tovira::content {

/// The play's display on its own canvas: score, coins with their icon, the super-bomb count
/// and button, the stage banner, boss indicator and warning, game-over and high-score
/// displays, the pause button, the loading indicator and the hidden timer, with the
/// `UiController` that drives them and its flying-coin templates.
class PlayDisplay {
public:
    struct Result {
        UiController* ui = nullptr;
        engine::Button* pauseButton = nullptr;
        engine::Button* superBombButton = nullptr;
        /// Where the coin pick-up flash is made (the coin icon).
        engine::SceneObject* coinIcon = nullptr;
        /// The controls of a first play, hidden until a `ControlsHint` shows them.
        engine::SceneObject* controlsHint = nullptr;
    };

    static Result Build(engine::SceneObject& root, engine::Camera* worldCamera);
};

}  // namespace tovira::content
