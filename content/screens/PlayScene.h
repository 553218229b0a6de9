#pragma once

#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "game/field/WorldManager.h"
#include "game/play/PlayerController.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"

namespace tovira::content {

/// Everything a play needs, built into a scene: the systems (trigger physics, tweens), the
/// persistent part with the sound manager (reused when the scene already has one) and a
/// fresh copy of the play screen, whose sounds the manager then addresses.
class PlayScene {
public:
    struct Handles {
        engine::Ref<engine::SceneObject> screen;
        /// Where course objects go (the player's bombs are made here too).
        engine::Ref<engine::SceneObject> field;
        engine::Ref<PlayerController> player;
        engine::Ref<UiController> ui;
        engine::Ref<WorldManager> world;
        engine::Ref<SoundManager> sound;
    };

    static Handles Build(engine::Scene& scene);

    /// Before the play's first frame: puts the ship `distance` units along the course, lays
    /// the course out from there, and counts the stages whose bosses lie behind it as played,
    /// so that the play opens with the stage and world of that distance.
    static void StartAt(const Handles& play, float distance);

    /// Makes the sounds, music, models and pictures a play uses, if not made yet, so that the
    /// first play starts as quickly as the later ones. About 0.15 s of work: call it while
    /// something else is on screen (the start-up screen's wait).
    static void Prewarm();

    /// The ship's values for a play that no ship select prepared (a bomb every 0.5 seconds,
    /// 3 hit points); values already set are kept.
    static void UseDefaultShipValues();
};

}  // namespace tovira::content
