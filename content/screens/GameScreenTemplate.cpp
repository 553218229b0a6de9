#include "content/screens/GameScreenTemplate.h"

#include "content/display/CoinTemplates.h"
#include "content/display/PlayDisplay.h"
#include "content/effects/BossFoam.h"
#include "content/effects/TreasureChest.h"
#include "content/effects/WreckEffect.h"
#include "content/kit/SceneKit.h"
#include "content/screens/FieldContent.h"
#include "content/screens/PlayDialogs.h"
#include "content/ships/BombTemplates.h"
#include "content/ships/PlayerShipBuilder.h"
#include "content/sound/PlaySounds.h"
#include "content/world/CourseBoundaries.h"
#include "content/world/WorldBuilder.h"
#include "engine/audio/SoundSource.h"
#include "engine/scene/Interpolated.h"
#include "game/core/GameData.h"
#include "game/core/Utility.h"
#include "game/field/ItemGenerator.h"
#include "game/field/RouteManager.h"
#include "game/play/BossBattleShow.h"
#include "game/play/ControlsHint.h"
#include "game/play/Flick.h"
#include "game/play/GameScreen.h"
#include "game/play/KeyboardSteering.h"
#include "game/play/PauseControl.h"
#include "game/play/PlayEnding.h"
#include "game/play/PlayInput.h"
#include "game/play/PlayerController.h"
#include "game/play/VerifiedPlays.h"

namespace tovira::content {

PlayScene::Handles GameScreenTemplate::BuildPlay(engine::SceneObject& root) {
    {
        // The sound manager addresses these by position: add them first, in number order.
        for (const PlaySounds::Entry& e : PlaySounds::Entries())
            root.AddComponent<engine::SoundSource>(e.clip, e.loop, e.volume);

        engine::SceneObject& field = SceneKit::Child(root, FieldName);
        engine::SceneObject& playerObject = SceneKit::Child(field, "Player");
        // The player's actions first, then the pause (it answers the Back key before the
        // ship's frame).
        auto& input = playerObject.AddComponent<PlayInput>();
        auto& pause = playerObject.AddComponent<PauseControl>();
        auto& ending = playerObject.AddComponent<PlayEnding>();
        auto& bossShow = playerObject.AddComponent<BossBattleShow>();
        auto& player = playerObject.AddComponent<PlayerController>();
        player.pause = &pause;
        player.ending = &ending;
        player.bossShow = &bossShow;
        player.input = &input;
        input.player = &player;
        input.pause = &pause;
        pause.input = &input;
        pause.player = &player;
        pause.ending = &ending;
        ending.player = &player;
        engine::SceneObject& advance = SceneKit::Child(field, "PlayerAdvance");
        engine::SceneObject& lr = SceneKit::Child(advance, "PlayerLR");
        // The camera and the sea ride on the advance: a window between ticks draws them all
        // where the ship is.
        advance.AddComponent<engine::Interpolated>();
        lr.AddComponent<engine::Interpolated>();
        const PlayerShipBuilder::Result ship = PlayerShipBuilder::Build(lr);
        CourseBoundaries::Build(advance);

        // The course fills the water ahead as the ship sails; what it places and what drops
        // from it live under the field, like the bombs.
        engine::SceneObject& course = SceneKit::Child(field, "Course");
        auto& route = course.AddComponent<RouteManager>();
        route.buildParent = &field;
        route.player = &advance;
        auto& items = course.AddComponent<ItemGenerator>();
        FieldContent::Install(route, items);
        const WorldBuilder::Result world = WorldBuilder::Build(root, advance);

        player.playerAdvance = &advance;
        player.playerLR = &lr;
        player.shipController = ship.ship;
        player.invincibleEffect = ship.models;
        player.bombStartPos = &SceneKit::Child(lr, "BombStartPos", {0, 0.3f, 1.0f});
        player.bomb = BombTemplates::Bomb();
        player.superBomb = BombTemplates::SuperBomb();
        player.enemyCrashEffect = WreckEffect::Template();
        bossShow.bigTreasure = TreasureChest::Template();
        bossShow.foamEffect = &BossFoam::Build(field);

        const PlayDisplay::Result display = PlayDisplay::Build(root, world.camera);
        player.itemGetEffect = CoinTemplates::PickupFlash();
        player.itemGetEffectParents = display.coinIcon;
        ending.pauseButton = &display.pauseButton->Owner();
        auto& hint = playerObject.AddComponent<ControlsHint>();
        hint.hint = display.controlsHint;
        hint.player = &player;
        const PlayDialogs::Result dialogs = PlayDialogs::Build(root);
        ending.continueDialog = dialogs.continueDialog;
        ending.gameOverDialog = dialogs.gameOverDialog;
        ending.doubleAmount = dialogs.doubleAmount;
        ending.errorDialog = dialogs.errorDialog;
        pause.pauseDialog = dialogs.pauseDialog;

        // What the player does reaches the play as actions, taken at its next tick.
        engine::Ref<PlayInput> inputRef(&input);
        auto ask = [inputRef](PlayInput::Action action) {
            if (PlayInput* in = inputRef.Get()) in->Push(action);
        };
        display.pauseButton->onClick.AddListener([ask] { ask(PlayInput::Action::Pause); });
        display.superBombButton->onClick.AddListener([ask] { ask(PlayInput::Action::SuperBomb); });

        auto& flick = root.AddComponent<Flick>();
        flick.flickMode = Flick::FlickMode::LeftAndRightOnly;
        flick.Left.AddListener([ask] { ask(PlayInput::Action::Left); });
        flick.Right.AddListener([ask] { ask(PlayInput::Action::Right); });
        auto& keys = root.AddComponent<KeyboardSteering>();
        keys.flick = &flick;
        keys.superBombButton = display.superBombButton;
        keys.pauseButton = display.pauseButton;

        PlayScene::Handles handles;
        handles.screen = &root;
        handles.field = &field;
        handles.player = &player;
        handles.ui = root.GetComponentInChildren<UiController>();
        handles.world = root.GetComponentInChildren<WorldManager>();
        return handles;
    }
}

engine::Template GameScreenTemplate::Template() {
    return engine::Template(Name, [](engine::SceneObject& root) {
        // Before anything of the play draws a number: its record starts it the same way.
        // A ticket's seed is the whole play's: the course's and the game's own numbers.
        if (auto ticket = VerifiedPlays::TakeTicket(GameData::FixedPlayRandomSeed.has_value())) {
            GameData::RandomSeed = *ticket;
            GameData::PlayRandomSeed =
                Utility::StartPlay(static_cast<std::uint64_t>(static_cast<std::uint32_t>(*ticket)));
        } else {
            GameData::PlayRandomSeed = Utility::StartPlay(GameData::FixedPlayRandomSeed);
        }
        BuildPlay(root);
        root.AddComponent<GameScreen>();
    });
}

}  // namespace tovira::content
