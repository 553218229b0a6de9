/*
 * Builds a working play screen in code, so that tests can sail the ship, put objects in its way
 * and look at the result frame by frame. The constructor resets the shared game state, then makes
 * the objects that outlive a screen, then the screen itself, because the screen's sounds are
 * handed to the sound manager made before it. The public pointers refer to objects owned by the
 * scene and are the same ones wired into the controllers, so a test reads exactly what the game
 * code writes. Sounds are observed as requests to a null audio backend, and bombs through a probe
 * that logs each one made.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/audio/Audio.h"
#include "engine/audio/SoundSource.h"
#include "engine/audio/Wave.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/render/Camera.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/GameData.h"
#include "game/core/NumberUI.h"
#include "game/core/ScoreManager.h"
#include "game/field/BombController.h"
#include "game/field/CoinItem.h"
#include "game/field/ColliderController.h"
#include "game/field/WorldManager.h"
#include "game/online/RankingManager.h"
#include "game/play/BossBattleShow.h"
#include "game/play/PauseControl.h"
#include "game/play/PlayEnding.h"
#include "game/play/PlayerController.h"
#include "game/play/ShipController.h"
#include "game/play/UiController.h"
#include "game/presentation/SoundManager.h"
#include "game/presentation/TweenColor.h"
#include "game/presentation/TweenMove.h"
#include "game/screens/CommonDialog.h"
#include "game/screens/PauseDialog.h"
#include "tests/support/TestWorld.h"

namespace tovira {

/// Reaches the controller's private state where only a later part of the play would get it
/// there (a granted continue, the barrier pick-up).
struct PlayerControllerTestAccess {
    // Writes the field and nothing else; whatever the controller does about a new status comes
    // with a later call or frame.
    static void SetStatus(PlayerController& pc, PlayerController::Status s) { pc.status = s; }
    static void GetItem5(PlayerController& pc, engine::SceneObject& item) {
        // GetItem5 takes no argument, so the picked-up object has to be in hitObject before the
        // call.
        pc.hitObject = &item;
        pc.GetItem5();
    }
};

}  // namespace tovira

namespace tovira::testing {

/// Records every bomb made from the fixture's templates.
class ShotProbe : public engine::Component {
public:
    // The time is game time in seconds, so the gap between two entries can be compared with the
    // bomb interval.
    struct Shot {
        double time;
        bool isSuper;
    };
    // Points to a vector owned by the fixture; while it is null, nothing is recorded.
    std::vector<Shot>* log = nullptr;
    bool isSuper = false;

protected:
    // BombTemplate fills in log and isSuper after AddComponent has returned, so this relies on
    // OnCreate running later than that. Were it called inside AddComponent, log would still be
    // null and no shot would be noted.
    void OnCreate() override {
        if (log) log->push_back({engine::Time::GameTime(), isSuper});
    }
};

/// Just enough of a play screen, built in code: the sound manager and world manager that
/// outlive a screen, and a screen root with its 16 sounds, the two carriers, six ship records
/// with contact volumes, bomb templates, the boss's foam and treasure, boundaries and a display
/// with its texts.
class PlayScreen {
public:
    // Members are initialised in the order they are declared, so the null backend is in place
    // before the world and any sound source are made. Keep it first.
    engine::NullAudioBackend& audio = engine::Audio::UseNullBackend();
    TestWorld world;
    // Refers into world, so it has to be declared after it.
    engine::Scene& scene = world.Scene();

    SoundManager* sound = nullptr;
    WorldManager* worldManager = nullptr;
    engine::SceneObject* root = nullptr;
    // Indexed by the value of GameScreenSound; BuildScreen adds the sources in that order.
    std::vector<engine::SoundSource*> sources;

    PauseControl* pause = nullptr;
    PlayEnding* ending = nullptr;
    BossBattleShow* bossShow = nullptr;
    PlayerController* player = nullptr;
    ShipController* ship = nullptr;
    UiController* ui = nullptr;
    engine::SceneObject* advance = nullptr;
    engine::SceneObject* lr = nullptr;
    // The same order as the ship records: models[i] is the model of ship->ship[i].
    std::array<engine::SceneObject*, 6> models{};
    engine::SceneObject* invincibleEffect = nullptr;
    ScoreManager* hpCounter = nullptr;
    // The bomb templates capture this fixture and their probes hold the address of this vector, so
    // a PlayScreen has to stay where it was constructed.
    std::vector<ShotProbe::Shot> shots;

    engine::Text* stageText = nullptr;
    engine::Text* scoreText = nullptr;
    engine::Text* coinText = nullptr;
    engine::Text* superBombCount = nullptr;
    engine::Text* timerText = nullptr;
    engine::Text* superBombButtonCount = nullptr;
    engine::SceneObject* superBombButton = nullptr;
    engine::SceneObject* superBombXCount = nullptr;
    engine::SceneObject* coinPos = nullptr;
    engine::SceneObject* foam = nullptr;
    CommonDialog* continueDialog = nullptr;
    CommonDialog* gameOverDialog = nullptr;
    CommonDialog* errorDialog = nullptr;
    PauseDialog* pauseDialog = nullptr;

    PlayScreen() {
        // GameData and RankingManager keep their state outside this object, so what an earlier
        // test left behind is cleared first. The interval and heart count are set after the reset,
        // which could otherwise undo them.
        GameData::Reset();
        RankingManager::ResetState();
        GameData::SetPlayerBombInterval(0.5f);
        GameData::SetPlayerHeartCount(3);
        // The physics system is added before any object with a contact volume or body exists.
        scene.AddSystem<engine::PhysicsWorld>();
        BuildPersistent();
        BuildScreen();
    }

    /// Runs the first stage message out: the first frame in which the ship sails.
    void StartSailing() {
        // Gives up after 400 frames, about 6.7 s at 1/60 s each, without reporting a failure: a
        // ship that never sails shows up in the test's own checks instead of hanging the run.
        for (int i = 0; i < 400 && player->GetStatus() != PlayerController::Status::Running; ++i)
            world.Step();
    }

    /// An object of the course with a contact volume, at a world position.
    engine::SceneObject& Place(const std::string& tag, glm::vec3 position) {
        // The object hangs under the screen root and not under the carriers, so it stays put while
        // the ship sails towards or past it.
        engine::SceneObject& o = scene.CreateObject(tag, &root->GetTransform());
        o.SetTag(tag);
        o.GetTransform().SetPosition(position);
        o.AddComponent<engine::TriggerVolume>().SetBox({0, 0, 0}, {0.8f, 0.8f, 0.8f});
        return o;
    }
    /// The same, right where the ship is: the next physics step reports the contact.
    engine::SceneObject& PlaceOnShip(const std::string& tag) { return Place(tag, ShipPosition()); }
    /// Places it on the ship and runs frames until the contact has been delivered (a frame of
    /// 1/60 s may hold no physics step). The object may be gone by then, hence the Ref.
    engine::Ref<engine::SceneObject> Ram(const std::string& tag) {
        // The ship's position is taken now, before the frames below move it on.
        engine::Ref<engine::SceneObject> ref(PlaceOnShip(tag));
        for (int i = 0; i < 3; ++i) {
            world.Step();
            // Ends early on either sign of a delivered contact: the object has been destroyed, or
            // the player holds it as the last thing hit. The empty Ref is tested first so that a
            // destroyed object is never compared with a null HitObject.
            if (!ref || player->HitObject() == ref.Get()) break;
        }
        return ref;
    }

    // World position of the sideways carrier; the ship sits on it without an offset, so both share
    // one position.
    glm::vec3 ShipPosition() const { return lr->GetTransform().Position(); }
    // Sideways offset within the forward carrier, untouched by the distance sailed.
    float LrX() const { return lr->GetTransform().LocalPosition().x; }
    // Distance sailed within the screen root, untouched by steering.
    float AdvanceZ() const { return advance->GetTransform().LocalPosition().z; }
    std::size_t Count(const std::string& tag) const { return scene.FindAllWithTag(tag).size(); }
    std::vector<std::string> Requests(GameScreenSound n) const {
        // Converts the sound to its index in sources and asks the backend for what was requested
        // of that source's voice.
        return audio.Requests(sources[static_cast<std::size_t>(n)]->Voice());
    }
    bool Played(GameScreenSound n) const {
        for (const std::string& r : Requests(n))
            if (r.rfind("play", 0) == 0) return true;
        return false;
    }

private:
    // Silence will do, since tests look at the requests and not at what is heard; the name tells
    // one clip from another.
    static engine::SoundClipPtr Clip(const std::string& name) {
        return engine::Wave::Silence(5.0, 1000).ToClip(name);
    }

    void BuildPersistent() {
        engine::SceneObject& sm = scene.CreateObject("SoundManager");
        // The manager's own source goes on the object before the manager does, so it is there from
        // the manager's first moment.
        sm.AddComponent<engine::SoundSource>(Clip("click"));
        sound = &sm.AddComponent<SoundManager>();
        engine::SceneObject& wm = scene.CreateObject("WorldManager");
        worldManager = &wm.AddComponent<WorldManager>();
        // One default entry is all the fixture provides, and the boss tests advance as far as
        // stage 11 with it.
        worldManager->worldSettings.push_back({});
    }

    // The position is relative to the parent. An inactive object is switched off before the caller
    // adds components to it.
    engine::SceneObject& Child(const std::string& name, engine::SceneObject& parent, glm::vec3 at = {0, 0, 0},
                               bool active = true) {
        engine::SceneObject& o = scene.CreateObject(name, &parent.GetTransform());
        o.GetTransform().SetLocalPosition(at);
        o.SetActive(active);
        return o;
    }

    engine::Template BombTemplate(const std::string& name, bool isSuper) {
        return engine::Template(name, [this, isSuper](engine::SceneObject& o) {
            // Both kinds of bomb carry the same tag, so counting "PlayerBomb" includes super
            // bombs; the isSuper flag in shots tells them apart.
            o.SetTag("PlayerBomb");
            o.AddComponent<engine::TriggerVolume>().SetSphere({0, 0, 0}, 0.1f);
            auto& body = o.AddComponent<engine::PhysicsBody>();
            // Without gravity a bomb keeps its height instead of sinking below its targets on the
            // way.
            body.SetUseGravity(false);
            body.SetMass(0.1f);
            o.AddComponent<BombController>();
            auto& probe = o.AddComponent<ShotProbe>();
            probe.log = &shots;
            probe.isSuper = isSuper;
        });
    }

    // A coin that travels for the given number of seconds and is removed on arrival. The boss's
    // coin takes 1 s: launched 8 s after the clear, it is still in flight at 8.1 s and has landed
    // by 9.1 s, as the boss test checks.
    static engine::Template CoinTemplate(const std::string& name, float seconds) {
        return engine::Template(name, [seconds](engine::SceneObject& o) {
            o.AddComponent<engine::RectTransform>();
            auto& move = o.AddComponent<TweenMove>();
            move.time = seconds;
            move.easeType = engine::Ease::Type::Linear;
            move.completeDestroy = true;
            // The label is a child of the coin, so it moves and disappears with it.
            engine::SceneObject& label = o.GetScene().CreateObject("Label", &o.GetTransform());
            label.AddComponent<engine::RectTransform>();
            o.AddComponent<CoinItem>().countText = &label.AddComponent<engine::Text>();
        });
    }

    // Returns a pointer the scene owns; it is valid as long as the object it belongs to.
    engine::Text* TextChild(const std::string& name, engine::SceneObject& parent, bool active = true) {
        engine::SceneObject& o = Child(name, parent, {0, 0, 0}, active);
        o.AddComponent<engine::RectTransform>();
        return &o.AddComponent<engine::Text>();
    }

    // Works from the things referred to towards those that refer to them: sounds, camera and
    // display first, then the ship, then the references that tie them to the controllers.
    // Reordering blocks risks using a pointer, such as ship or effects, that is not set yet.
    void BuildScreen() {
        root = &scene.CreateObject("GameScreen");
        const std::array<int, 3> looping{0, 9, 14};
        // The position in this loop is the sound's number, so source 9 gets the clip "game9" and
        // loops because 9 is in the list above. Adding a source in the middle would shift every
        // later sound.
        for (int i = 0; i < 16; ++i) {
            const bool loop = std::find(looping.begin(), looping.end(), i) != looping.end();
            sources.push_back(
                &root->AddComponent<engine::SoundSource>(Clip("game" + std::to_string(i)), loop));
        }
        // Setup is given the root that carries the 16 sources, so it comes after the loop.
        sound->Setup(*root);

        engine::SceneObject& camera = Child("Camera", *root, {0, 3, -5});
        auto& cam = camera.AddComponent<engine::Camera>();

        // The display.
        engine::SceneObject& canvas = Child("Canvas", *root);
        canvas.AddComponent<engine::RectTransform>();
        canvas.AddComponent<engine::Canvas>();
        engine::SceneObject& display = Child("Display", canvas);
        display.AddComponent<engine::RectTransform>();
        ui = &display.AddComponent<UiController>();
        ui->worldCamera = &cam;
        // Hidden at first, like the boss, warning and result objects further down: a test that
        // finds one active knows the play switched it on.
        ui->stage = &Child("Stage", display, {0, 0, 0}, false);
        stageText = &ui->stage->AddComponent<engine::Text>();
        ui->stageText = stageText;
        ui->superBombCount = superBombCount = TextChild("SuperBombCount", display);
        ui->scoreText = scoreText = TextChild("Score", display);
        // The flash sits on the score text's own object, and unlike its neighbours it is not
        // handed to the UI controller through a field.
        auto& flash = scoreText->Owner().AddComponent<TweenColor>();
        flash.from = engine::colors::Yellow;
        flash.to = engine::colors::White;
        flash.time = 0.3f;
        ui->coinText = coinText = TextChild("Coin", display);
        coinPos = &Child("CoinPos", display, {400, 900, 0});
        ui->coinPos = coinPos;
        // Travel times differ by kind: 0.5 s for an enemy's coin, 1 s for the big one.
        ui->enemyCoin = CoinTemplate("EnemyCoin", 0.5f);
        ui->bigCoin = CoinTemplate("BigCoin", 1.0f);
        ui->timerText = timerText = TextChild("Timer", display);
        superBombButton = &Child("SuperBombButton", display);
        ui->superBombButton = superBombButton;
        ui->superBombButtonCount = superBombButtonCount = TextChild("Count", *superBombButton);
        superBombXCount = &Child("X", *superBombButton);
        ui->superBombXCount = superBombXCount;
        ui->boss = &Child("Boss", display, {0, 0, 0}, false);
        ui->warning = &Child("Warning", display, {0, 0, 0}, false);
        ui->gameOver = &Child("GameOver", display, {0, 0, 0}, false);
        ui->hiScore = &Child("HiScore", display, {0, 0, 0}, false);
        ui->loading = &Child("Loading", display, {0, 0, 0}, false);
        engine::SceneObject& effects = Child("ItemGetEffects", display);

        // The ship and its carriers; bombs go under the controller's parent, the screen root.
        engine::SceneObject& playerObject = Child("Player", *root);
        pause = &playerObject.AddComponent<PauseControl>();
        ending = &playerObject.AddComponent<PlayEnding>();
        bossShow = &playerObject.AddComponent<BossBattleShow>();
        player = &playerObject.AddComponent<PlayerController>();
        // The components on this object refer to each other: the player reaches pause, ending and
        // boss show, while pause and ending point back to the player and pause also reaches the
        // ending. All four exist before the first link is set.
        player->pause = pause;
        player->ending = ending;
        player->bossShow = bossShow;
        pause->player = ending->player = player;
        pause->ending = ending;
        // Movement is split between two nested carriers: the outer one goes forward, the inner one
        // sideways, and the ship hangs under both.
        advance = &Child("PlayerAdvance", *root);
        lr = &Child("PlayerLR", *advance);
        engine::SceneObject& shipObject = Child("Ship", *lr);
        ship = &shipObject.AddComponent<ShipController>();
        for (std::size_t i = 0; i < models.size(); ++i) {
            // All six models start inactive, and the wake and marker objects are children of their
            // model, so switching a model switches them as well.
            engine::SceneObject& model = Child("Ship" + std::to_string(i), shipObject, {0, 0, 0}, false);
            model.AddComponent<engine::TriggerVolume>().SetBox({0, 0, 0}, {0.6f, 0.5f, 1.0f});
            ShipController::Ship record;
            record.model = &model;
            record.wake = &Child("Wake", model, {0, 0, -0.6f}, false);
            record.hitPos = &Child("HitPos", model, {0, 0.3f, 0.4f});
            record.hpPos = &Child("HpPos", model, {0, 1.0f, 0});
            record.colliderController = &model.AddComponent<ColliderController>();
            // The record is copied into the list, so its fields have to be filled in before this
            // line.
            ship->ship.push_back(record);
            models[i] = &model;
        }
        engine::SceneObject& hp = Child("Hp", shipObject);
        ship->hp = &hp;
        engine::SceneObject& digits = Child("Digits", hp);
        hpCounter = &digits.AddComponent<ScoreManager>();
        // Two digits, added in the order Digit0, Digit1, which is the order of scoreList.
        for (int d = 0; d < 2; ++d)
            hpCounter->scoreList.push_back(
                &Child("Digit" + std::to_string(d), digits).AddComponent<NumberUI>());
        ship->scoreManager = hpCounter;
        // Starts switched on, unlike the effects after it: a test that finds it off knows the play
        // turned it off.
        ship->barrierEffect = &Child("Barrier", shipObject, {0, 0, 0}, true);
        ship->getHpEffect = &Child("GetHp", shipObject, {0, 0, 0}, false);
        ship->crashEffect = &Child("CrashEffect", shipObject, {0, 0, 0}, false);
        ship->smokeEffect = &Child("Smoke", shipObject, {0, 0, 0}, false);
        // Shares the tag "Effect" with the enemy crash effect below, while the item effect has a
        // tag of its own, so the two groups can be counted apart.
        ship->hitEffect = engine::Template("HitEffect", [](engine::SceneObject& o) { o.SetTag("Effect"); });

        player->playerAdvance = advance;
        player->playerLR = lr;
        player->shipController = ship;
        // Hangs under the sideways carrier, so bombs start 0.2 above and 1.0 ahead of wherever the
        // ship has been steered.
        player->bombStartPos = &Child("BombStartPos", *lr, {0, 0.2f, 1.0f});
        player->bomb = BombTemplate("PlayerBomb", false);
        player->superBomb = BombTemplate("SuperBomb", true);
        invincibleEffect = &Child("InvincibleEffect", shipObject);
        player->invincibleEffect = invincibleEffect;
        ending->pauseButton = &Child("PauseButton", display);
        continueDialog = &Child("ContinueDialog", display).AddComponent<CommonDialog>();
        gameOverDialog = &Child("GameoverDialog", display).AddComponent<CommonDialog>();
        errorDialog = &Child("ErrorDialog", display).AddComponent<CommonDialog>();
        pauseDialog = &Child("PauseDialog", display).AddComponent<PauseDialog>();
        ending->continueDialog = continueDialog;
        ending->gameOverDialog = gameOverDialog;
        ending->errorDialog = errorDialog;
        pause->pauseDialog = pauseDialog;
        player->enemyCrashEffect =
            engine::Template("EnemyCrashEffect", [](engine::SceneObject& o) { o.SetTag("Effect"); });
        player->itemGetEffect =
            engine::Template("ItemGetEffect", [](engine::SceneObject& o) { o.SetTag("ItemEffect"); });
        player->itemGetEffectParents = &effects;
        // Under the root and not the ship, as it has to appear at the boss. Its height of -0.2 is
        // what the clear test expects it to keep when it is moved.
        foam = &Child("Foam", *root, {0, -0.2f, 0}, false);
        bossShow->foamEffect = foam;
        bossShow->bigTreasure =
            engine::Template("BigTreasure", [](engine::SceneObject& o) { o.SetTag("Treasure"); });

        // Boundaries: player bombs vanish ahead of the ship, enemy bombs behind it.
        Child("playerOutside", *advance, {0, 0, 15})
            .AddComponent<engine::TriggerVolume>()
            .SetBox({0, 0, 0}, {10, 10, 1});
        // Both boundaries hang under the forward carrier and so travel with the ship, staying 15
        // ahead and 4 behind. They get no tag here; the object name is what tells one from the
        // other.
        Child("enemyOutside", *advance, {0, 0, -4})
            .AddComponent<engine::TriggerVolume>()
            .SetBox({0, 0, 0}, {10, 10, 1});
    }
};

}  // namespace tovira::testing
