/*
 * Puts a ready play screen into a scene and returns pointers to its main parts. Build first makes
 * sure of what the screen relies on: physics, tweens, usable ship values and a sound manager. Only
 * then does it copy the shared template and let the sound manager set up the copy.
 */
#include "content/PlayScene.h"

#include "content/GameScreenTemplate.h"
#include "content/PlaySounds.h"
#include "engine/app/Log.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/GameData.h"

namespace tovira::content {

void PlayScene::UseDefaultShipValues() {
    // Only values of zero or below are replaced, so those set before the play survive.
    if (GameData::PlayerBombInterval() <= 0.0f) {
        GameData::SetPlayerBombInterval(0.5f);
        engine::Log::Info("PlayScene: no ship values were set for this play; using a bomb every 0.5 s");
    }
    if (GameData::PlayerHeartCount() <= 0) GameData::SetPlayerHeartCount(3);
}

PlayScene::Handles PlayScene::Build(engine::Scene& scene) {
    if (!scene.GetSystem<engine::PhysicsWorld>()) scene.AddSystem<engine::PhysicsWorld>();
    engine::TweenSystem::Of(scene);
    UseDefaultShipValues();

    Handles out;
    // A manager already in the scene is used again, so a second Build adds no other.
    SoundManager* sound = scene.FindFirst<SoundManager>();
    if (!sound) {
        // Its common sources must be there before it is made.
        engine::SceneObject& persistent = scene.CreateObject("Persistent");
        persistent.AddComponent<engine::SoundSource>(PlaySounds::Click(), false, 1.0f);
        sound = &persistent.AddComponent<SoundManager>();
        sound->fadeSpeed = 1.0f;
    }
    out.sound = sound;

    engine::SceneObject& screen = scene.CreateCopy(GameScreenTemplate::Template());
    sound->Setup(screen);
    out.screen = &screen;
    // Without a field object, out.field keeps its default.
    if (engine::Transform* field = screen.GetTransform().Find(GameScreenTemplate::FieldName)) out.field = &field->Owner();
    out.player = screen.GetComponentInChildren<PlayerController>();
    out.ui = screen.GetComponentInChildren<UiController>();
    out.world = screen.GetComponentInChildren<WorldManager>();
    return out;
}

}  // namespace tovira::content
