/*
 * Checks when the controls hint is visible by running a play in a test world and reading the hint
 * object's active flag. The fixture wires the component up and starts the sailing; the tests then
 * steer the player or let time pass, stepping the world so that the component can react. What
 * carries over from one play to the next is the learned flag in the save.
 */
#include "game/play/ControlsHint.h"

#include <gtest/gtest.h>

#include "game/core/SaveData.h"
#include "tests/game/play/PlayScreen.h"

using tovira::ControlsHint;
using tovira::SaveData;
using tovira::testing::PlayScreen;

namespace {

// A play with the controls over it, on the save the fixture's preferences hold.
struct Hinted {
    PlayScreen play;
    engine::SceneObject* hint = nullptr;
    Hinted() {
        hint = &play.scene.CreateObject("Hint", &play.root->GetTransform());
        auto& controls = play.root->AddComponent<ControlsHint>();
        controls.hint = hint;
        controls.player = play.player;
        play.StartSailing();
    }
};

TEST(ControlsHint, AFirstPlayShowsTheControlsUntilTheFirstLaneChangeAndNeverAgain) {
    Hinted first;
    ASSERT_FALSE(SaveData::ControlsLearned());
    EXPECT_TRUE(first.hint->ActiveSelf());
    first.play.player->OnFlickLeft();
    // The flick is followed by one step, which gives the component a frame to respond before the
    // hint and the save are read.
    first.play.world.Step();
    EXPECT_FALSE(first.hint->ActiveSelf());
    EXPECT_TRUE(SaveData::ControlsLearned()) << "the save remembers";
}

TEST(ControlsHint, UnlearnedControlsGoAfterAFewSecondsAndComeBackNextPlay) {
    Hinted first;
    first.play.world.RunSeconds(9.0);
    EXPECT_FALSE(first.hint->ActiveSelf());
    EXPECT_FALSE(SaveData::ControlsLearned());
    // The next play on the same save: a new display with its own hint.
    auto nextPlay = [&first] {
        // The new component shares the player and the save with the first but gets its own hint
        // object, so the first display's hidden hint cannot affect the result.
        engine::SceneObject& hint =
            first.play.scene.CreateObject("NextHint", &first.play.root->GetTransform());
        auto& controls = first.play.scene.CreateObject("Next", &first.play.root->GetTransform())
                             .AddComponent<ControlsHint>();
        controls.hint = &hint;
        controls.player = first.play.player;
        first.play.world.Step();
        return hint.ActiveSelf();
    };
    EXPECT_TRUE(nextPlay()) << "not learned yet: shown again";
    // Set directly, with no lane change, so the second call depends on the saved flag alone.
    SaveData::SetControlsLearned(true);
    EXPECT_FALSE(nextPlay()) << "once learned, never shown";
}

}  // namespace
