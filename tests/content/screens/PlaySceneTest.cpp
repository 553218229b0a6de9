/*
 * Builds the play scene into a headless world and checks both its wiring and its behaviour in
 * motion: sounds, ships, bombs, lanes, camera, worlds, display and effects. Build is a step of its
 * own and not part of SetUp, so a test can first set what the play reads while it is made. The
 * tests then reach the parts through the returned handles and let time run with the world's
 * stepping functions. Most tests of motion begin with StartSailing, because the ship waits for the
 * first stage message. The last two tests look at the content cache that separate plays share.
 */
#include "content/screens/PlayScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "content/kit/ContentCache.h"
#include "content/ships/BombTemplates.h"
#include "content/world/CourseBoundaries.h"
#include "content/world/WorldLooks.h"
#include "engine/app/Log.h"
#include "engine/audio/SoundSource.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/TriggerVolume.h"
#include "engine/render/Camera.h"
#include "engine/render/Environment.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/time/Time.h"
#include "game/core/GameData.h"
#include "game/core/NumberUI.h"
#include "game/core/SaveData.h"
#include "game/field/BombController.h"
#include "game/field/ColliderController.h"
#include "game/play/BossBattleShow.h"
#include "game/play/PauseControl.h"
#include "game/play/PlayEnding.h"
#include "game/play/ShipController.h"
#include "game/presentation/TweenMove.h"
#include "game/presentation/UvAnimation.h"
#include "game/screens/PauseDialog.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TestWorld.h"

using engine::SceneObject;
using tovira::GameData;
using tovira::GameScreenSound;
using tovira::PlayerController;
using tovira::ShipController;
using tovira::content::BombTemplates;
using tovira::content::CourseBoundaries;
using tovira::content::PlayScene;

namespace {

// A play built into a fresh headless world, with every warning and error of the log kept.
class PlaySceneTest : public ::testing::Test {
protected:
    // GameData is static and outlives the world of a test. It is reset on both sides, so no coins
    // or items pass from one test to the next.
    void SetUp() override { GameData::Reset(); }
    void TearDown() override { GameData::Reset(); }
    // Fills the handles the helpers below read; before it they have nothing to point at.
    void Build() { play = PlayScene::Build(world.Scene()); }
    // Open water: no course, so nothing ahead stops a bomb (drops are drawn afresh every run).
    void ClearCourse() { play.field->GetTransform().Find("Course")->Owner().SetActive(false); }
    // The ship sails once the first stage message (3 seconds) is over.
    void StartSailing() { world.RunSeconds(3.1); }

    ShipController& Ship() { return *play.player->shipController; }
    // Distance and lane sit on two different objects: playerAdvance carries the way sailed along
    // z, playerLR the sideways place along x.
    float ShipZ() { return play.player->playerAdvance->GetTransform().Position().z; }
    float ShipX() { return play.player->playerLR->GetTransform().Position().x; }
    // Comes in the order of the GameScreenSound numbers, which is why tests index the list with
    // that enum.
    std::vector<engine::SoundSource*> Sources() { return play.screen->GetComponents<engine::SoundSource>(); }
    // Down in one frame and up in the next, then the hook is emptied so that later frames get no
    // further key events.
    void PressKey(engine::Key key) {
        world.BeforeEachFrame([key] { engine::Input::FeedKeyDown(key); });
        world.Step();
        world.BeforeEachFrame([key] { engine::Input::FeedKeyUp(key); });
        world.Step();
        world.BeforeEachFrame({});
    }

    // Members are destroyed in reverse order, so the capture and the handles are gone before the
    // world they refer to.
    tovira::testing::TestWorld world;
    PlayScene::Handles play;
    tovira::testing::LogCapture log{{engine::LogType::Error, engine::LogType::Assert,
                                     engine::LogType::Warning, engine::LogType::Exception},
                                    tovira::testing::LogCapture::Console::AsIs};
};

// Puts the captured lines into the failure message, so a failed run shows what was logged and not
// just that something was.
std::string Joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
}

}  // namespace

TEST_F(PlaySceneTest, BuildsAndSailsWithoutAWarningOrError) {
    Build();
    ASSERT_TRUE(play.screen && play.field && play.player && play.ui && play.world && play.sound);
    // Six seconds take in the whole first stage message and about three seconds of sailing, so
    // messages logged in motion count as well as those from building.
    world.RunSeconds(6.0);
    EXPECT_EQ(play.player->GetStatus(), PlayerController::Status::Running);
    EXPECT_TRUE(log.messages.empty()) << Joined(log.messages);
}

TEST_F(PlaySceneTest, TheScreenRootCarriesTheSixteenSoundsInNumberOrder) {
    Build();
    const std::vector<engine::SoundSource*> sources = Sources();
    struct Expected {
        const char* clip;
        bool loop;
    };
    // The position in this table is the sound's number. A sound inserted in the middle would move
    // every later one and make the game play the wrong clips.
    const Expected expected[16] = {
        {"stage-music", true}, {"hit", false},       {"crash", false},      {"coin", false},
        {"reward", false},     {"explosion", false}, {"cannon", false},     {"super-cannon", false},
        {"power-up", false},   {"boss-music", true}, {"boss-clear", false}, {"warning", false},
        {"game-over", false},  {"hi-score", false},  {"rain", true},        {"thunder", false}};
    ASSERT_EQ(sources.size(), 16u);
    for (std::size_t i = 0; i < 16; ++i) {
        SCOPED_TRACE("sound " + std::to_string(i));
        ASSERT_TRUE(sources[i]->Clip());
        EXPECT_EQ(sources[i]->Clip()->Name(), expected[i].clip);
        EXPECT_EQ(sources[i]->Loop(), expected[i].loop);
        // A clip can carry the right name and still be empty or muted; length and volume rule that
        // out.
        EXPECT_GT(sources[i]->Clip()->Duration(), 0.03);
        EXPECT_GT(sources[i]->Volume(), 0.0f);
    }
}

TEST_F(PlaySceneTest, MusicLoopsLastWholeBarsAndTheManagerPlaysTheStageMusicWhenTheShipSets) {
    Build();
    const auto sources = Sources();
    const auto& stage = *sources[static_cast<int>(GameScreenSound::Bgm)]->Clip();
    const auto& boss = *sources[static_cast<int>(GameScreenSound::Boss)]->Clip();
    // 16 bars of four beats at 140, 8 bars at 160: a loop of whole bars has no seam in time.
    EXPECT_NEAR(stage.Duration(), 16 * 4 * 60.0 / 140.0, 1.0 / stage.SampleRate());
    // Eight bars of four beats at 160 last exactly 12 seconds. The allowed error is one sample, so
    // even a slightly short loop fails.
    EXPECT_NEAR(boss.Duration(), 8 * 4 * 60.0 / 160.0, 1.0 / boss.SampleRate());

    // Building alone must not start the music; it begins only when the ship sets sail.
    EXPECT_FALSE(play.sound->IsPlaying(GameScreenSound::Bgm));
    StartSailing();
    EXPECT_TRUE(play.sound->IsPlaying(GameScreenSound::Bgm));
    play.sound->PlaySe(GameScreenSound::Item1);
    EXPECT_TRUE(sources[static_cast<int>(GameScreenSound::Item1)]->IsPlaying());
}

TEST_F(PlaySceneTest, ASelectedShipThatDoesNotExistSailsTheFirstShipAndSaysSo) {
    // Written to the store under its key before Build, since the selection is read when the play
    // is made.
    engine::Preferences::Store().SetInt("SelectShip", 99);
    tovira::testing::LogCapture warnings{engine::LogType::Warning, engine::LogType::Error};
    Build();
    world.Step();
    const ShipController::Ship& first = Ship().ship[0];
    ASSERT_TRUE(first.model);
    EXPECT_TRUE(first.model->ActiveInHierarchy()) << "the play has a ship to see and steer";
    EXPECT_EQ(Ship().selectShip.model.Get(), first.model.Get());
    // Exactly one message for building and the first frame together: the bad number is reported
    // once, not at each reading.
    ASSERT_EQ(warnings.messages.size(), 1u);
    EXPECT_NE(warnings.messages[0].find("SelectShip"), std::string::npos) << warnings.messages[0];
    engine::Preferences::UseMemory();
}

TEST_F(PlaySceneTest, SixShipsEachWithTheirOwnModelContactVolumeAndPoints) {
    Build();
    ASSERT_EQ(Ship().ship.size(), 6u);
    // Collects pointers, so two ships that share one mesh count once and the size at the end falls
    // below six.
    std::set<const engine::Mesh*> meshes;
    for (std::size_t id = 0; id < 6; ++id) {
        SCOPED_TRACE("ship " + std::to_string(id));
        const ShipController::Ship& s = Ship().ship[id];
        ASSERT_TRUE(s.model && s.wake && s.hitPos && s.hpPos && s.colliderController);
        // The contact handler and the trigger volume sit on the model's own object, so hiding a
        // model takes its contacts with it.
        EXPECT_EQ(&s.colliderController->Owner(), s.model.Get());
        auto* volume = s.model->GetComponent<engine::TriggerVolume>();
        ASSERT_NE(volume, nullptr);
        EXPECT_GT(volume->Size().z, 0.9f);  // the length of a hull
        EXPECT_LT(volume->Size().x, 1.2f);  // narrower than a lane
        // The points hang below the model, so wake, hits and hit points follow it wherever it is
        // moved.
        for (const auto& point : {s.wake, s.hitPos, s.hpPos})
            EXPECT_TRUE(point->GetTransform().IsChildOf(s.model->GetTransform()));
        EXPECT_GT(s.hpPos->GetTransform().LocalPosition().y, 0.9f);
        auto* body = s.model->GetComponentInChildren<engine::MeshRenderer>(true);
        ASSERT_NE(body, nullptr);
        meshes.insert(body->mesh.get());
    }
    EXPECT_EQ(meshes.size(), 6u);
}

TEST_F(PlaySceneTest, OnlyTheChosenShipShowsAndReportsContacts) {
    for (int chosen = 0; chosen < 6; ++chosen) {
        SCOPED_TRACE("chosen ship " + std::to_string(chosen));
        tovira::SaveData::SetSelectShip(chosen);
        tovira::testing::TestWorld fresh;
        // The choice is written on both sides of the world's construction, so it stands at Build
        // whatever setting up a world does to the save.
        tovira::SaveData::SetSelectShip(chosen);
        const PlayScene::Handles h = PlayScene::Build(fresh.Scene());
        fresh.Step();
        const auto& ships = h.player->shipController->ship;
        for (int id = 0; id < 6; ++id) {
            EXPECT_EQ(ships[static_cast<std::size_t>(id)].model->ActiveInHierarchy(), id == chosen);
            // The callback is bound for the chosen ship alone. A hidden ship with one could report
            // contacts a second time.
            EXPECT_EQ(static_cast<bool>(ships[static_cast<std::size_t>(id)].colliderController->Action),
                      id == chosen);
        }
        // The hit points stand over the chosen ship.
        EXPECT_FLOAT_EQ(h.player->shipController->hp->GetTransform().Position().y,
                        ships[static_cast<std::size_t>(chosen)].hpPos->GetTransform().Position().y);
    }
}

TEST_F(PlaySceneTest, BothBombsAreTaggedLightBodiesThatOutrunTheShip) {
    Build();
    for (const engine::Template* tmpl : {&play.player->bomb, &play.player->superBomb}) {
        SCOPED_TRACE(tmpl->Name());
        SceneObject& bomb = world.Scene().CreateCopy(*tmpl, &play.field->GetTransform());
        // Well ahead of the ship at the start, so the copy meets nothing there while it is
        // examined.
        bomb.GetTransform().SetPosition({0, 0.3f, 100});
        EXPECT_EQ(bomb.Tag(), "PlayerBomb");
        auto* body = bomb.GetComponent<engine::PhysicsBody>();
        ASSERT_NE(body, nullptr);
        EXPECT_FALSE(body->UseGravity());
        ASSERT_NE(bomb.GetComponent<engine::TriggerVolume>(), nullptr);
        auto* controller = bomb.GetComponent<tovira::BombController>();
        ASSERT_NE(controller, nullptr);
        // The speed is given by Fire and not by the template, so the velocity can be read only
        // after this call.
        controller->Fire(GameData::BombSpeed, "playerOutside");
        EXPECT_GE(body->Velocity().z, 10.0f);
        EXPECT_LE(body->Velocity().z, 15.0f);
        // A bomb has to draw clearly ahead even of a ship at full speed, or the gaps between shots
        // would close up.
        EXPECT_GT(body->Velocity().z, 4.0f * GameData::PlayerMaxSpeed);
        engine::Destroy(bomb);
    }
}

TEST_F(PlaySceneTest, AShortRunMovesTheShipAndItsBombsRunAheadAndVanishAtTheBoundary) {
    Build();
    ClearCourse();
    StartSailing();
    world.RunSeconds(4.0);
    const float shipZ = ShipZ();
    // StartSailing runs a tenth of a second past the message, so the ship has some way on it
    // before the four seconds begin. The tolerance has to take that in.
    EXPECT_NEAR(shipZ, 4.0f * GameData::PlayerMaxSpeed, 0.2f);
    const std::vector<SceneObject*> bombs = world.Scene().FindAllWithTag("PlayerBomb");
    ASSERT_GE(bombs.size(), 4u);
    for (SceneObject* b : bombs) {
        EXPECT_GT(b->GetTransform().Position().z, shipZ);
        // The extra metre allows for a bomb that has reached the boundary and is not yet removed
        // in this frame.
        EXPECT_LT(b->GetTransform().Position().z, shipZ + CourseBoundaries::PlayerOutsideZ + 1.0f);
        // Bombs belong to the field, not to the ship, so a lane change does not drag those in
        // flight sideways.
        EXPECT_TRUE(b->GetTransform().IsChildOf(play.field->GetTransform()));
    }
    // Bombs keep vanishing ahead: no more are in flight than fit between the ship and the
    // boundary at their spacing.
    const float spacing = (BombTemplates::Speed - GameData::PlayerMaxSpeed) * GameData::PlayerBombInterval();
    // The spacing is how far one bomb gets ahead of the ship before the next is fired. A boundary
    // at 10 with a spacing of 3 would give 10 / 3, cut to 3, plus 1 for the one just fired: at
    // most 4.
    const auto most = static_cast<std::size_t>(CourseBoundaries::PlayerOutsideZ / spacing) + 1;
    // Looked at once a second for six seconds. Bombs that never vanished would pile up past the
    // limit, which a single early look could miss.
    for (int second = 0; second < 6; ++second) {
        world.RunSeconds(1.0);
        EXPECT_LE(world.Scene().FindAllWithTag("PlayerBomb").size(), most);
    }
}

TEST_F(PlaySceneTest, ArrowKeysAndADChangeLanesAndSpacePressesTheSuperBombButton) {
    // Set after SetUp's reset and before Build, so the display is made with two super bombs in
    // stock and offers the button.
    GameData::SuperBombItemCount = 2;
    Build();
    ClearCourse();
    StartSailing();
    PressKey(engine::Key::Left);
    world.RunSeconds(0.5);
    // The lanes lie at -1.2, 0 and 1.2. Left goes from 0 to -1.2, D back to 0, Right on to 1.2 and
    // A back to 0, so each of the four keys moves the ship once. Half a second lets each change
    // finish.
    EXPECT_FLOAT_EQ(ShipX(), -1.2f);
    PressKey(engine::Key::D);
    world.RunSeconds(0.5);
    PressKey(engine::Key::Right);
    world.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(ShipX(), 1.2f);
    PressKey(engine::Key::A);
    world.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(ShipX(), 0.0f);

    ASSERT_TRUE(play.ui->superBombButton->ActiveSelf());
    PressKey(engine::Key::Space);
    // One press uses up one of the two. The button then hides although one is left, while the
    // count of the bomb just used is still running.
    EXPECT_EQ(GameData::SuperBombItemCount, 1);
    EXPECT_GT(play.ui->SuperBombLastCount(), 0);
    EXPECT_FALSE(play.ui->superBombButton->ActiveSelf());
}

TEST_F(PlaySceneTest, TheCameraShowsTheThreeLanesLeftToRightWithTheShipInTheLowerThird) {
    Build();
    StartSailing();
    engine::Camera& camera = *play.ui->worldCamera;
    // Screen y grows upwards here, so the lower third means a y below a third of the height.
    const glm::vec2 screen = engine::Input::ScreenSize();
    const float z = ShipZ();
    std::optional<float> lastX;
    for (float lane : {-1.2f, 0.0f, 1.2f}) {
        // All lanes are projected at the ship's own distance, where the view is narrowest of what
        // the player steers in.
        const glm::vec3 p = camera.WorldToScreenPoint({lane, 0, z}, screen);
        // Whole ship beams inside the screen, lanes in order and well apart.
        EXPECT_GT(camera.WorldToScreenPoint({lane - 0.4f, 0, z}, screen).x, 0.0f);
        EXPECT_LT(camera.WorldToScreenPoint({lane + 0.4f, 0, z}, screen).x, screen.x);
        if (lastX) {
            // Neighbouring lanes must lie more than a fifth of the screen's width apart. The first
            // lane has none to compare with, hence the empty optional.
            EXPECT_GT(p.x, *lastX + screen.x * 0.2f) << "lane " << lane;
        }
        lastX = p.x;
        EXPECT_GT(p.y, screen.y * 0.1f);
        EXPECT_LT(p.y, screen.y / 3.0f);
    }
    // The course far ahead is still on screen, under a band of sky.
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, z + 40}, screen).y, screen.y * 0.9f);
    // Ten thousand ahead stands for the horizon. It must stay below the top edge, or no sky would
    // be seen.
    EXPECT_LT(camera.WorldToScreenPoint({0, 0, z + 10000}, screen).y, screen.y);
}

TEST_F(PlaySceneTest, FiveWorldsWithTheirOwnSkySeaAndLightAndARainyOne) {
    Build();
    const auto& settings = play.world->worldSettings;
    ASSERT_EQ(settings.size(), static_cast<std::size_t>(tovira::content::WorldLooks::Count));
    // Sets of pointers again: two worlds sharing a sky or sea material would make a set smaller
    // than the list of worlds.
    std::set<const engine::Material*> skies, seas;
    int rainy = 0;
    const auto scrollers = play.world->sea->Owner().GetComponents<tovira::UvAnimation>();
    for (const auto& s : settings) {
        ASSERT_TRUE(s.skybox && s.sea);
        EXPECT_EQ(s.skybox->shading, engine::Material::Shading::SkyGradient);
        EXPECT_TRUE(s.sea->texture);
        skies.insert(s.skybox.get());
        seas.insert(s.sea.get());
        rainy += s.isRain ? 1 : 0;
        // Every world's sea scrolls, whichever is on.
        EXPECT_EQ(
            std::count_if(scrollers.begin(), scrollers.end(), [&](auto* u) { return u->material == s.sea; }),
            1);
    }
    EXPECT_EQ(skies.size(), settings.size());
    EXPECT_EQ(seas.size(), settings.size());
    // The search for the storm further down stops at the first rainy world, so there has to be
    // one.
    EXPECT_GE(rainy, 1);
    ASSERT_TRUE(play.world->rain && play.world->thunder && play.world->worldLight);

    // Sail into the storm: the rain shows, and its sound loops.
    world.Step();
    // Starts from the first stage and moves on world by world. StageId counts from one and the
    // settings from zero, hence the minus one in each lookup.
    play.world->ResetWorld();
    while (!settings[static_cast<std::size_t>(play.world->StageId() - 1)].isRain) play.world->SetWorld();
    EXPECT_TRUE(play.world->rain->ActiveInHierarchy());
    // The sky in use is a global of the environment, so it is compared with the current world's
    // own material and not just tested for being set.
    EXPECT_EQ(engine::Environment::skyMaterial,
              settings[static_cast<std::size_t>(play.world->StageId() - 1)].skybox);
    // The rain is visible at once, but its sound and the thunder are tested only after these four
    // and a half seconds.
    world.RunSeconds(4.5);
    EXPECT_TRUE(play.sound->IsPlaying(GameScreenSound::Rain));
    EXPECT_TRUE(play.world->thunder->ActiveInHierarchy());
}

TEST_F(PlaySceneTest, TheDisplayHasEveryPieceAndTheStageBannerHidesItself) {
    Build();
    tovira::UiController& ui = *play.ui;
    EXPECT_TRUE(ui.stage && ui.stageText && ui.superBombCount && ui.scoreText && ui.coinText && ui.coinPos);
    EXPECT_TRUE(ui.timerText && ui.superBombButton && ui.superBombButtonCount && ui.superBombXCount);
    EXPECT_TRUE(ui.boss && ui.warning && ui.gameOver && ui.hiScore && ui.loading && ui.worldCamera);
    EXPECT_TRUE(ui.enemyCoin.IsValid() && ui.bigCoin.IsValid());
    ASSERT_TRUE(play.player->ending && play.player->pause && play.player->bossShow);
    EXPECT_TRUE(play.player->ending.Get()->pauseButton && play.player->pause.Get()->pauseDialog);
    EXPECT_TRUE(play.player->itemGetEffectParents && play.player->bossShow->foamEffect);
    EXPECT_TRUE(play.player->enemyCrashEffect.IsValid() && play.player->itemGetEffect.IsValid() &&
                play.player->bossShow->bigTreasure.IsValid());

    // The banner is set up during the first frame, not by Build.
    world.Step();
    EXPECT_TRUE(ui.stage->ActiveInHierarchy());
    EXPECT_EQ(ui.stageText->text, "STAGE1");
    StartSailing();
    EXPECT_FALSE(ui.stage->ActiveSelf());

    // The warning is only switched on here. Nothing in the test switches it off, so after four
    // seconds it must have hidden itself.
    ui.WarningOn();
    world.RunSeconds(4.0);
    EXPECT_FALSE(ui.warning->ActiveSelf());
}

TEST_F(PlaySceneTest, FlyingCoinsLandOnTheCounterAreCreditedAndGo) {
    Build();
    ClearCourse();
    StartSailing();
    // Counts the display's direct children. Flying coins are added among them, so the number has
    // to return to where it was once they have landed.
    auto coins = [&] { return play.ui->Owner().GetTransform().ChildCount(); };
    const std::size_t before = coins();
    // The two calls use different overloads: a vec3 is a place in the world that must be brought
    // onto the display, a vec2 is a place on the display already. Their worth of 1 and 30 tells in
    // the sum whether either was lost or counted twice.
    play.ui->AddCoin(glm::vec3(1.2f, 0.0f, ShipZ() + 5.0f), 1, tovira::UiController::Coin::Small);
    play.ui->AddCoin(glm::vec2(0.0f), 30, tovira::UiController::Coin::Big, 0.8f);
    world.Step();
    const auto moving = play.ui->Owner().GetComponentsInChildren<tovira::TweenMove>();
    // Exactly two moving things, so each call has made a single coin object, even the one worth
    // thirty.
    ASSERT_EQ(moving.size(), 2u);
    const glm::vec3 target = play.ui->coinPos->GetTransform().Position();
    world.RunSeconds(2.5);
    // The credit of 1 + 30 is looked for only after the flight.
    EXPECT_EQ(GameData::Coin(), 31);
    EXPECT_EQ(play.ui->coinText->text, "31");
    EXPECT_TRUE(play.ui->Owner().GetComponentsInChildren<tovira::TweenMove>().empty());
    EXPECT_EQ(coins(), before);
    // The landing point is the coin icon, in the top left corner.
    EXPECT_LT(target.x, 0.0f);
    // The display's origin is its middle, so left of it is negative x and above it positive y.
    EXPECT_GT(target.y, 0.0f);
}

TEST_F(PlaySceneTest, TheHitPointCounterShowsTheShipsHitPointsInDigitSprites) {
    Build();
    world.Step();
    ShipController& ship = Ship();
    ASSERT_TRUE(ship.hp->ActiveInHierarchy());
    const auto& digits = ship.scoreManager->scoreList;
    ASSERT_GE(digits.size(), 2u);
    std::set<const engine::Sprite*> sprites;
    ASSERT_EQ(digits[0]->spriteList.size(), 10u);
    // Ten different sprites, one for each digit; a picture used twice would leave the set short.
    for (const auto& s : digits[0]->spriteList) sprites.insert(s.get());
    EXPECT_EQ(sprites.size(), 10u);
    // Entry 0 of the list is the ones digit and takes the hit points modulo ten: 3 shows sprite 3,
    // and 12 would show sprite 2 here with the 1 in the next entry.
    EXPECT_EQ(digits[0]->spriteRenderer->sprite,
              digits[0]->spriteList[static_cast<std::size_t>(GameData::PlayerHp() % 10)]);
    EXPECT_FALSE(digits[1]->Owner().ActiveSelf());  // one digit for a one-digit number
}

TEST_F(PlaySceneTest, EffectsRemoveOrHideThemselves) {
    Build();
    StartSailing();
    engine::Transform& field = play.field->GetTransform();
    // Held as Ref and not as plain pointers, because a Ref turns false once its object is
    // destroyed. That is what the checks below rely on.
    engine::Ref<SceneObject> hit = &world.Scene().CreateCopy(Ship().hitEffect, &field);
    engine::Ref<SceneObject> wreck = &world.Scene().CreateCopy(play.player->enemyCrashEffect, &field);
    engine::Ref<SceneObject> flash = &world.Scene().CreateCopy(
        play.player->itemGetEffect, &play.player->itemGetEffectParents->GetTransform());
    // This effect is one lasting object of the ship, switched on for each use. It must hide itself
    // and not be destroyed, or the next pick-up would have nothing to show.
    Ship().GetHp();
    EXPECT_TRUE(Ship().getHpEffect->ActiveSelf());
    world.RunSeconds(1.5);
    EXPECT_FALSE(hit);
    EXPECT_FALSE(wreck);
    EXPECT_FALSE(flash);
    EXPECT_FALSE(Ship().getHpEffect->ActiveSelf());
}

TEST_F(PlaySceneTest, ANewPlayReusesWhatTheFirstOneMade) {
    // These outlive the first world on purpose. While they are held, a newly made object cannot
    // land at the same address and pass for the old one.
    std::size_t cached = 0;
    engine::SoundClipPtr clip;
    std::shared_ptr<engine::Mesh> mesh;
    std::shared_ptr<engine::Material> firstSea;
    {
        tovira::testing::TestWorld first;
        const PlayScene::Handles h = PlayScene::Build(first.Scene());
        // Taken after a complete build, so the second play below must find everything it caches
        // already there.
        cached = tovira::content::ContentCache::Size();
        clip = h.screen->GetComponents<engine::SoundSource>()[0]->Clip();
        mesh =
            h.player->shipController->ship[3].model->GetComponentInChildren<engine::MeshRenderer>(true)->mesh;
        firstSea = h.world->worldSettings[0].sea;
    }
    Build();
    // An unchanged size shows that the second play added no entry; the comparisons after it show
    // that it really uses the cached ones.
    EXPECT_EQ(tovira::content::ContentCache::Size(), cached);
    EXPECT_EQ(Sources()[0]->Clip(), clip);
    EXPECT_EQ(Ship().ship[3].model->GetComponentInChildren<engine::MeshRenderer>(true)->mesh, mesh);
    // The scrolled sea materials are each play's own.
    EXPECT_NE(play.world->worldSettings[0].sea, firstSea);
}

TEST_F(PlaySceneTest, PrewarmingMakesTheSoundsAndPicturesBeforeThePlay) {
    // Emptied first, since plays built by earlier tests would otherwise have left these keys
    // behind.
    tovira::content::ContentCache::Clear();
    PlayScene::Prewarm();
    for (const char* key :
         {"clip/stage-music", "clip/boss-music", "clip/rain", "clip/click", "texture/sea-calm",
          "texture/digits", "ship/5", "sprites/flames", "template/ROCK3", "template/ENEMY4",
          "template/EnemyExplosion", "mesh/course/Chest", "enemy/2"})
        EXPECT_TRUE(tovira::content::ContentCache::Contains(key)) << key;
    const std::size_t made = tovira::content::ContentCache::Size();
    // The function passed in is the maker, run only when the key is absent. Here it reports a
    // failure, so the call proves that the clip comes from the cache.
    const auto music = tovira::content::ContentCache::Get<const engine::SoundClip>("clip/stage-music", [] {
        ADD_FAILURE() << "made again";
        return engine::SoundClipPtr{};
    });
    Build();
    EXPECT_EQ(Sources()[0]->Clip(), music);
    // Prewarming need not cover everything, but fewer than twelve entries may be left for Build to
    // make. A larger number means that some content is missing from Prewarm.
    EXPECT_LT(tovira::content::ContentCache::Size() - made,
              12u);  // only the few small meshes made on the way
}
