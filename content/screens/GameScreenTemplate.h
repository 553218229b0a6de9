#pragma once

#include "content/screens/PlayScene.h"
#include "engine/scene/Template.h"

namespace tovira::content {

/// The play screen: its root carries the sixteen sound sources in the order of the play's
/// sound numbers, the flick detector and keyboard steering; under it the field (where the
/// player controller lives and the bombs, the course's objects and their drops are made) with
/// the course generator and item table, the ship on its two carriers with the camera, sea,
/// weather and boundaries riding along, the world (light and looks) and the display.
class GameScreenTemplate {
public:
    static constexpr const char* Name = "GameScreen";
    static constexpr const char* FieldName = "Field";

    static engine::Template Template();
    /// The play's objects under `root`, its seeds already drawn; no screen component.
    static PlayScene::Handles BuildPlay(engine::SceneObject& root);
};

}  // namespace tovira::content
