/*
 * Assembles a play in a scene and can also start it partway along the course. Build first makes
 * sure of the systems, ship values, language and sound manager, then copies the play screen and
 * collects references to the parts that callers need. StartAt works on those references before the
 * first frame, and Prewarm can run earlier to do the slow making of sounds, models and pictures.
 * The ship values live in GameData, so they outlast a single play.
 */
#include "content/screens/PlayScene.h"

#include "content/display/DigitSprites.h"
#include "content/display/HudSprites.h"
#include "content/effects/EffectSprites.h"
#include "content/effects/ShipExplosion.h"
#include "content/effects/SwallowSplash.h"
#include "content/field/CourseModels.h"
#include "content/field/FieldTemplates.h"
#include "content/screens/GameScreenTemplate.h"
#include "content/ships/EnemyModels.h"
#include "content/ships/EnemyShips.h"
#include "content/ships/ShipModels.h"
#include "content/sound/PlaySounds.h"
#include "content/world/SeaTexture.h"
#include "engine/app/Log.h"
#include "engine/audio/SoundSource.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/tween/TweenSystem.h"
#include "game/core/GameData.h"
#include "game/field/RouteManager.h"
#include "game/online/RankingManager.h"
#include "game/presentation/LocalizeManager.h"

namespace tovira::content {

// Zero or less counts as not set. The two values are checked separately, so a play with an
// interval of 0.3 and no heart count keeps its 0.3 and gets 3 hearts.
void PlayScene::UseDefaultShipValues() {
    if (GameData::PlayerBombInterval() <= 0.0f) {
        GameData::SetPlayerBombInterval(0.5f);
        engine::Log::Info("PlayScene: no ship values were set for this play; using a bomb every 0.5 s");
    }
    if (GameData::PlayerHeartCount() <= 0) GameData::SetPlayerHeartCount(3);
}

// The results are dropped on purpose: each call is made for what it leaves ready for later
// callers. A new model, sprite or template that a play uses should be added here too, or its
// making falls into the first play.
void PlayScene::Prewarm() {
    PlaySounds::Entries();
    PlaySounds::Click();
    for (int id = 0; id < ShipModels::Count; ++id) ShipModels::Get(id);
    SeaTexture::Calm();
    SeaTexture::Rough();
    DigitSprites::Get();
    for (auto* sprite :
         {&EffectSprites::Glow, &EffectSprites::Spark, &EffectSprites::Smoke, &EffectSprites::RainStreak,
          &EffectSprites::Bolt, &EffectSprites::Ring, &EffectSprites::Heart, &EffectSprites::Wake,
          &HudSprites::Coin, &HudSprites::Bomb, &HudSprites::SuperBomb, &HudSprites::Skull})
        sprite();
    EffectSprites::Flames();
    // What the course, its enemies and their ends copy during the play, and the models they show.
    for (int look = 0; look < CourseModels::RockLooks; ++look) {
        FieldTemplates::Rock(look);
        CourseModels::Rock(look);
    }
    for (auto* model :
         {&CourseModels::Chest, &CourseModels::Coin, &CourseModels::Heart, &CourseModels::SuperBombPack,
          &CourseModels::Buoy, &CourseModels::Barrel, &CourseModels::CannonCrate})
        model();
    for (auto* made : {&FieldTemplates::Treasure, &FieldTemplates::Cannon, &FieldTemplates::Barrel,
                       &FieldTemplates::Coin, &FieldTemplates::Heart, &FieldTemplates::SuperBombPack,
                       &FieldTemplates::Buoy, &FieldTemplates::HitEffect, &FieldTemplates::CrashEffect,
                       &EnemyShips::Boss, &ShipExplosion::Template, &SwallowSplash::Template})
        made();
    for (int size = 0; size < EnemyModels::SizeCount; ++size) {
        EnemyShips::Ship(size);
        EnemyModels::Ship(size);
    }
    for (int look = 0; look < EnemyModels::BossLooks; ++look) EnemyModels::Boss(look);
}

void PlayScene::StartAt(const Handles& play, float distance) {
    PlayerController* player = play.player.Get();
    engine::SceneObject* screen = play.screen.Get();
    // Without a player, a screen or the object that advances the player, nothing is changed, so
    // the ship, route and world cannot end up at different distances.
    if (!player || !screen || !player->playerAdvance) return;
    engine::Transform& advance = player->playerAdvance->GetTransform();
    glm::vec3 p = advance.LocalPosition();
    // Just the distance along the course changes; the sideways and height parts of the position
    // are kept.
    p.z = distance;
    advance.SetLocalPosition(p);
    // The route reports how many stages lie behind the distance, and the world skips as many. If
    // it reports 2, the world skips 2 and the log names stage 3; without a route manager the count
    // stays 0.
    int passed = 0;
    if (auto* route = screen->GetComponentInChildren<RouteManager>()) passed = route->StartFrom(distance);
    if (WorldManager* world = play.world.Get()) world->SkipStages(passed);
    engine::Log::Info("PlayScene: the play starts " + std::to_string(distance) + " units along, in stage " +
                      std::to_string(passed + 1));
}

PlayScene::Handles PlayScene::Build(engine::Scene& scene) {
    // Added once per scene, so a second play built in the same scene reuses the physics system.
    if (!scene.GetSystem<engine::PhysicsWorld>()) scene.AddSystem<engine::PhysicsWorld>();
    // A play's physics steps fall on the same ticks whatever ran before it (the title, a
    // window's ticks while its sound device opens), so that its record replays in a new scene.
    scene.RestartFixedSteps();
    engine::TweenSystem::Of(scene);
    // Must come before the screen is copied below, so that the play's objects find usable ship
    // values when they are made.
    UseDefaultShipValues();
    // A play opened straight from the command line has had no start-up screen to choose it.
    LocalizeManager::ChooseLanguage();

    Handles out;
    // A manager already in the scene is kept with its object, so a new play does not make a second
    // one.
    SoundManager* sound = scene.FindFirst<SoundManager>();
    if (!sound) {
        // Its common sources must be there before it is made.
        engine::SceneObject& persistent = scene.CreateObject("Persistent");
        persistent.AddComponent<engine::SoundSource>(PlaySounds::Click(), false, 1.0f);
        sound = &persistent.AddComponent<SoundManager>();
        sound->fadeSpeed = 1.0f;
    }
    out.sound = sound;
    // The ranking service lives beside the sound manager for the whole run.
    if (!scene.FindFirst<RankingManager>()) sound->Owner().AddComponent<RankingManager>();

    engine::SceneObject& screen = scene.CreateCopy(GameScreenTemplate::Template());
    // Has to follow the copy, and is needed for each play: a reused manager would otherwise still
    // address the sounds of an earlier screen.
    sound->Setup(screen);
    out.screen = &screen;
    // Parts are looked up in the finished copy, not in the template. One that is not found leaves
    // its handle empty, which is why StartAt and the replay code test each handle before use.
    if (engine::Transform* field = screen.GetTransform().Find(GameScreenTemplate::FieldName))
        out.field = &field->Owner();
    out.player = screen.GetComponentInChildren<PlayerController>();
    out.ui = screen.GetComponentInChildren<UiController>();
    out.world = screen.GetComponentInChildren<WorldManager>();
    return out;
}

}  // namespace tovira::content
