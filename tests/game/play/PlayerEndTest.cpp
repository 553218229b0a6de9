// The end of a play: the continue offer, the game over, the coin doubling, the interstitial
// and the pause, with a fake advertising network and the attribution service recording.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/input/Input.h"
#include "engine/input/Key.h"
#include "engine/storage/PreferenceStore.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "game/core/SaveData.h"
#include "game/online/AdManager.h"
#include "game/play/PlayInput.h"
#include "services/advertising/FakeAdvertising.h"
#include "services/attribution/FakeAttribution.h"
#include "tests/game/play/PlayScreen.h"
#include "tests/support/ChildProcess.h"

namespace tovira {
namespace {

using testing::PlayScreen;
using Status = PlayerController::Status;

// Whether anything was written since the last write-through to the main file, which a damaged
// journal could still take away.
class WriteThroughProbe final : public engine::PreferenceStore {
public:
    // The flag belongs to the test because the store itself is handed over to Preferences. It is
    // held by reference, so it has to outlive this object.
    explicit WriteThroughProbe(bool& pending) : pending_(pending) {}
    std::optional<int> FindInt(const std::string& key) const override { return memory_.FindInt(key); }
    std::optional<std::string> FindString(const std::string& key) const override {
        return memory_.FindString(key);
    }
    void SetInt(const std::string& key, int value) override {
        Write([&] { memory_.SetInt(key, value); });
    }
    void SetString(const std::string& key, const std::string& value) override {
        Write([&] { memory_.SetString(key, value); });
    }
    bool HasKey(const std::string& key) const override { return memory_.HasKey(key); }
    void DeleteKey(const std::string& key) override {
        Write([&] { memory_.DeleteKey(key); });
    }
    void DeleteAll() override {
        Write([&] { memory_.DeleteAll(); });
    }
    // Answers as a store backed by a file would, although the values live only in memory_.
    bool IsPersistent() const override { return true; }
    // Moves no data: reads give the same values before and after, and only the flag changes.
    void Checkpoint() override { pending_ = false; }

private:
    // Every changing call goes through here, so even deleting a key that does not exist counts as
    // a write. A new changing method must do the same, or the flag would miss it.
    template <typename F>
    void Write(F write) {
        write();
        pending_ = true;
    }
    bool& pending_;
    engine::MemoryPreferenceStore memory_;
};

struct EndOfPlay : ::testing::Test {
    std::shared_ptr<services::FakeAdvertising> ads = std::make_shared<services::FakeAdvertising>();
    std::shared_ptr<services::FakeAttribution> events = std::make_shared<services::FakeAttribution>();
    std::unique_ptr<PlayScreen> play;
    // Index of the first tracked event that Sent() has not yet returned.
    std::size_t seen = 0;

    EndOfPlay() {
        services::Advertising::Use(ads);
        services::Attribution::Use(events);
        NewPlay();
    }
    /// A fresh play screen with its advertising, sailing.
    void NewPlay() {
        play.reset();
        play = std::make_unique<PlayScreen>();
        engine::SceneObject& o = play->scene.CreateObject("AdManager");
        auto& manager = o.AddComponent<AdManager>();
        manager.bannerUnitId = {"banner"};
        manager.interstitialUnitId = {"interstitial"};
        manager.rewardUnitId = {"continue", "double"};
        manager.unitHolder = engine::Template("AdUnit", [](engine::SceneObject&) {});
        play->world.Step();
        manager.Init();
        play->StartSailing();
        Sent();  // the stage's start
    }
    ~EndOfPlay() override {
        play.reset();
        engine::Time::SetTimeScale(1.0f);
        services::Advertising::Use(nullptr);
        services::Attribution::Use(nullptr);
    }

    /// The events sent since the last call, without the attribution prefix.
    std::vector<std::string> Sent() {
        std::vector<std::string> names;
        for (; seen < events->tracked.size(); ++seen) names.push_back(events->tracked[seen].name.substr(3));
        return names;
    }
    /// The game-over display, and the high score after it (the rocks' points beat a first
    /// play's record).
    static constexpr double GameOverSeconds = 3.0 + 4.0 + 0.1;
    /// Three rocks take the three hit points; the crash lasts a second.
    void Wreck(const char* by = "Rock") {
        for (int hp = GameData::PlayerHp(); hp > 0 && play->player->GetStatus() != Status::Crash; --hp)
            play->Ram(by);
        ASSERT_EQ(play->player->GetStatus(), Status::Crash);
        play->world.RunSeconds(1.1);
        ASSERT_EQ(play->player->GetStatus(), Status::Wait);
        Sent();
    }
    /// The window loses its focus; the pause it asks for is taken at the ship's next tick.
    void LoseFocus() {
        play->scene.BroadcastFocus(false);
        play->world.Step();
    }
    void Back() {
        play->world.BeforeEachFrame([] { engine::Input::FeedKeyDown(engine::Key::Escape); });
        play->world.Step();
        play->world.BeforeEachFrame([] { engine::Input::FeedKeyUp(engine::Key::Escape); });
        play->world.Step();
        play->world.BeforeEachFrame(nullptr);
    }
    /// Selects (or closes) an open dialog and runs out its closing fade.
    void Choose(DialogBase* dialog, bool select) {
        ASSERT_TRUE(dialog->IsOpen()) << dialog->Owner().Name();
        select ? dialog->OnSelect() : dialog->OnClose();
        play->world.RunSeconds(0.3);
    }
    void WatchVideo(bool toTheEnd) {
        ASSERT_NE(ads->showing, 0) << "no video on screen";
        const auto id = ads->showing;
        if (toTheEnd) ads->EarnReward(id);
        ads->Close(id);
        play->world.Step(3);
    }
};

TEST_F(EndOfPlay, AWatchedContinueRestoresTheShipOnceAndTheSecondWreckGoesToTheGameOver) {
    Wreck();
    ASSERT_TRUE(play->continueDialog->IsOpen());
    Choose(play->continueDialog, true);
    play->world.Step(3);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"game_continue", "ads_reward_continue_view"}));
    WatchVideo(true);
    EXPECT_EQ(Sent(), std::vector<std::string>{"ads_reward_continue_finish"});
    EXPECT_EQ(play->player->GetStatus(), Status::Running);
    EXPECT_EQ(play->ending->ContinueCount(), 1);
    EXPECT_EQ(GameData::PlayerHp(), 3);
    EXPECT_LT(play->player->InvincibleTime(), -2.9f) << "three seconds of blinking";
    const float z = play->AdvanceZ();
    play->world.RunSeconds(3.5);
    EXPECT_GT(play->AdvanceZ(), z) << "sailing again";

    Wreck();
    EXPECT_FALSE(play->continueDialog->IsOpen()) << "one continue per play";
    EXPECT_TRUE(play->ui->gameOver->ActiveSelf());
    EXPECT_FALSE(play->ending->pauseButton->ActiveSelf());
    EXPECT_TRUE(Sent().empty()) << "no game_over when no offer was declined";
}

TEST_F(EndOfPlay, AfterRammingTheBossTheContinueAnnouncesTheNextStageBeforeTheShipComesBack) {
    play->world.RunSeconds(3.5);  // past the blinking a continue would give: the boss strikes anyway
    // Ram is called directly because Wreck would not hand back the boss. One contact is enough for
    // the crash here, where rocks need three, and the reference turns false once the boss is
    // destroyed.
    engine::Ref<engine::SceneObject> boss = play->Ram("Enemy4");
    ASSERT_EQ(play->player->GetStatus(), Status::Crash);
    EXPECT_TRUE(play->player->IsBossCrash());
    play->world.RunSeconds(1.1);
    Sent();
    Choose(play->continueDialog, true);
    play->world.Step(3);
    WatchVideo(true);
    EXPECT_FALSE(boss) << "the rammed boss is gone";
    EXPECT_EQ(play->stageText->text, "STAGE2");
    EXPECT_EQ(Sent(), (std::vector<std::string>{"game_continue", "ads_reward_continue_view",
                                                "ads_reward_continue_finish", "stage_start"}));
    EXPECT_EQ(play->player->GetStatus(), Status::Wait) << "the stage message first";
    // Just past the stage message; until it is over the ship stays in Wait even though the video
    // has been watched.
    play->world.RunSeconds(3.1);
    EXPECT_EQ(play->player->GetStatus(), Status::Running);
    EXPECT_EQ(play->worldManager->StageId(), 2);
}

TEST_F(EndOfPlay, WithRewardsOffNoWreckOffersAContinueAndNoCoinsAreDoubled) {
    GameData::IsRewardAdOff = true;
    GameData::SetCoin(12);
    GameData::InterstitialCount = 0;
    Wreck();
    EXPECT_FALSE(play->continueDialog->IsOpen());
    play->world.RunSeconds(8.0);
    EXPECT_FALSE(play->gameOverDialog->IsOpen());
    EXPECT_TRUE(play->ending->IsEnding());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(EndOfPlay, DecliningSendsGameOverAndWithNoCoinsTheDoublingIsSkippedButStillSingle) {
    GameData::SetCoin(0);
    Wreck();
    Choose(play->continueDialog, false);
    EXPECT_EQ(Sent(), std::vector<std::string>{"game_over"});
    play->world.RunSeconds(GameOverSeconds);
    EXPECT_FALSE(play->gameOverDialog->IsOpen());
    EXPECT_EQ(Sent(), std::vector<std::string>{"coin_get_single"});
    EXPECT_TRUE(play->ending->IsEnding());
}

TEST_F(EndOfPlay, AWatchedDoublingVideoCreditsThePlaysCoinsOnceMoreBeforeThePlayEnds) {
    Wreck();
    Choose(play->continueDialog, false);
    GameData::SetCoin(7);
    const int saved = SaveData::Coin();
    play->world.RunSeconds(GameOverSeconds);
    ASSERT_TRUE(play->gameOverDialog->IsOpen());
    Choose(play->gameOverDialog, true);
    play->world.Step(3);
    WatchVideo(true);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"game_over", "coin_get_double", "ads_reward_coin_double_view",
                                                "ads_reward_coin_double_finish"}));
    // Credited as the reward came, while its big coin has yet to fly.
    EXPECT_EQ(SaveData::Coin(), saved + 7);
    EXPECT_EQ(GameData::Coin(), 14);
    play->world.RunSeconds(3.9);
    EXPECT_EQ(GameData::Coin(), 14) << "credited once";
    EXPECT_EQ(SaveData::Coin(), saved + 7);
    EXPECT_FALSE(play->ending->IsEnding());
    play->world.RunSeconds(0.2);
    EXPECT_TRUE(play->ending->IsEnding());
    EXPECT_EQ(GameData::InterstitialCount, 0) << "the doubling path shows no interstitial";
}

// The coins credited after the wreck's write-through must reach the main file too: the
// doubling's as soon as the reward comes, a play left from the pause when it ends.
TEST_F(EndOfPlay, TheDoubledCoinsAreWrittenThroughAsSoonAsTheRewardComes) {
    bool pending = false;
    engine::Preferences::Use(std::make_unique<WriteThroughProbe>(pending));
    Wreck();
    Choose(play->continueDialog, false);
    GameData::SetCoin(7);
    play->world.RunSeconds(GameOverSeconds);
    Choose(play->gameOverDialog, true);
    play->world.Step(3);
    WatchVideo(true);
    ASSERT_EQ(SaveData::Coin(), 7) << "the doubling is credited";
    EXPECT_FALSE(play->ending->IsEnding());
    EXPECT_FALSE(pending) << "the doubled coins are only in the journal";
    engine::Preferences::UseMemory();
}

TEST_F(EndOfPlay, APlayLeftFromThePauseWritesItsCoinsThrough) {
    bool pending = false;
    engine::Preferences::Use(std::make_unique<WriteThroughProbe>(pending));
    SaveData::AddCoin(5);  // a coin that landed during the play
    LoseFocus();
    Choose(play->pauseDialog, true);
    ASSERT_TRUE(play->ending->IsEnding());
    EXPECT_FALSE(pending) << "the play's coins are only in the journal";
    engine::Preferences::UseMemory();
}

TEST_F(EndOfPlay, AFailedOrUnfinishedVideoMakesTheSameOfferAgain) {
    Wreck();
    // Closed early: the close event and the offer again.
    Choose(play->continueDialog, true);
    // Lets the video come on screen before loading starts to fail; WatchVideo needs one showing.
    play->world.Step(3);
    // From now on nothing loads, not even the next video the unit loads after this one.
    ads->FailNext(1000);
    WatchVideo(false);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"game_continue", "ads_reward_continue_view",
                                                "ads_reward_continue_close"}));
    ASSERT_TRUE(play->continueDialog->IsOpen());
    // The error dialog, and either of its buttons brings the offer back.
    for (bool select : {true, false}) {
        // With nothing left to show, accepting the offer leads to the error dialog, which takes
        // the offer's place instead of lying over it. The ten frames give the failed load time to
        // be reported.
        Choose(play->continueDialog, true);
        play->world.Step(10);
        ASSERT_TRUE(play->errorDialog->IsOpen());
        EXPECT_FALSE(play->continueDialog->IsOpen());
        Choose(play->errorDialog, select);
        EXPECT_TRUE(play->continueDialog->IsOpen());
    }
    // None of the three failed tries has used up the continue or ended the play.
    EXPECT_EQ(play->player->GetStatus(), Status::Wait);
}

TEST_F(EndOfPlay, TheBackKeyDeclinesAnOpenContinueOfferAndOverTheGameOverOpensThePause) {
    Wreck();
    Back();
    play->world.RunSeconds(0.3);
    EXPECT_FALSE(play->continueDialog->IsOpen());
    EXPECT_EQ(Sent(), std::vector<std::string>{"game_over"});
    EXPECT_TRUE(play->ui->gameOver->ActiveSelf());
    // Any amount above zero will do: with no coins the doubling dialog would be skipped and Back
    // would have nothing to leave alone.
    GameData::SetCoin(3);
    play->world.RunSeconds(GameOverSeconds);
    ASSERT_TRUE(play->gameOverDialog->IsOpen());
    Back();
    EXPECT_TRUE(play->gameOverDialog->IsOpen()) << "the Back key leaves the doubling offer alone";
    EXPECT_TRUE(play->pauseDialog->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
}

TEST_F(EndOfPlay, BackPausesEverythingAndBackAgainResumes) {
    play->world.RunSeconds(1.0);
    Back();
    ASSERT_TRUE(play->player->IsPause());
    EXPECT_TRUE(play->pauseDialog->IsOpen()) << "shown at once, without a fade";
    EXPECT_EQ(engine::Time::TimeScale(), 0.0f);
    const float z = play->AdvanceZ();
    const float timer = play->ui->Timer();
    // Frames keep running while the time scale is 0. Nothing may be added to either value, so they
    // are compared exactly and not within a tolerance.
    play->world.RunSeconds(5.0);
    EXPECT_EQ(play->AdvanceZ(), z) << "the play does not advance while paused";
    EXPECT_EQ(play->ui->Timer(), timer);
    Back();
    EXPECT_FALSE(play->player->IsPause());
    EXPECT_FALSE(play->pauseDialog->IsOpen());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    play->world.RunSeconds(0.5);
    EXPECT_GT(play->AdvanceZ(), z);
}

TEST_F(EndOfPlay, SteeringAndTheSuperBombReachThePlayOnlyWhileItRuns) {
    GameData::SuperBombItemCount = 21;
    auto press = [&](PlayInput::Action action) {
        play->player->Ask(action);
        play->world.Step();
    };
    Back();
    ASSERT_TRUE(play->player->IsPause());
    press(PlayInput::Action::SuperBomb);
    press(PlayInput::Action::Left);
    EXPECT_EQ(GameData::SuperBombItemCount, 21) << "a use spent under the pause dialog";
    Back();
    ASSERT_FALSE(play->player->IsPause());
    play->world.RunSeconds(1.0);
    EXPECT_EQ(play->player->playerXpos, 0) << "steering pressed in the pause moved the ship afterwards";
    EXPECT_EQ(play->player->GetStatus(), Status::Running);

    press(PlayInput::Action::SuperBomb);
    EXPECT_EQ(GameData::SuperBombItemCount, 20) << "while the play runs the button works";
    play->world.RunSeconds(2.5);  // the button comes back

    Wreck();
    ASSERT_TRUE(play->continueDialog->IsOpen());
    press(PlayInput::Action::SuperBomb);
    EXPECT_EQ(GameData::SuperBombItemCount, 20) << "a use spent under the continue offer";
}

TEST_F(EndOfPlay, LosingTheWindowPausesAPlayUnderWayAndLeavingFromThePauseRetires) {
    LoseFocus();
    ASSERT_TRUE(play->player->IsPause());
    Choose(play->pauseDialog, true);
    EXPECT_EQ(Sent(), std::vector<std::string>{"retire"});
    EXPECT_EQ(play->player->GetStatus(), Status::Wait);
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    EXPECT_TRUE(play->ending->IsEnding());
}

// The count runs from the application's start: the first end shows none, the second one.
TEST_F(EndOfPlay, TheFirstEndOfAPlayShowsNoInterstitial) {
    GameData::InterstitialCount = 0;
    LoseFocus();
    Choose(play->pauseDialog, true);
    play->world.Step(3);
    EXPECT_EQ(Sent(), std::vector<std::string>{"retire"});
    EXPECT_EQ(ads->showRequests, 0);
    EXPECT_EQ(GameData::InterstitialCount, 1);
    EXPECT_TRUE(play->ending->IsEnding());
}

TEST_F(EndOfPlay, TheSecondEndShowsTheInterstitialAndItsCloseIsSentAfterThePlayIsGone) {
    GameData::InterstitialCount = 1;
    LoseFocus();
    Choose(play->pauseDialog, true);
    play->world.Step(3);
    EXPECT_EQ(Sent(), (std::vector<std::string>{"retire", "ads_interstatial_home_view"}));
    EXPECT_TRUE(play->ending->IsEnding()) << "the title loads while it plays";
    // The play screen goes; the advertising component stays and the close still counts.
    engine::Destroy(play->player->Owner());
    play->world.Step();
    ads->Close(ads->showing);
    play->world.Step(2);
    EXPECT_EQ(Sent(), std::vector<std::string>{"ads_interstatial_home_close"});
    EXPECT_EQ(GameData::InterstitialCount, 2);
}

// Leaving from the pause while the ending still waits on a display, a dialog's fade or an open
// offer: the leave is the end of the play, and what was waiting must not end it a second time
// (a second interstitial step would show an advertisement on the first end of a play).
TEST_F(EndOfPlay, LeavingFromThePauseEndsThePlayOnceWhateverTheEndingWasWaitingFor) {
    struct Case {
        const char* what;
        bool declineTheContinue;
        int coins;
        double thenWait;  // after the decline
        CommonDialog* PlayScreen::*tapAfterLeaving;
        bool select;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"in the last second of the new record",
         true,
         0,
         GameOverSeconds - 0.9,
         nullptr,
         false,
         {"game_over", "retire"}},
        {"then No thanks on the doubling offer in the title's fade",
         true,
         3,
         GameOverSeconds,
         &PlayScreen::gameOverDialog,
         false,
         {"game_over", "retire"}},
        {"then Yes on the continue offer still on screen",
         false,
         0,
         0.0,
         &PlayScreen::continueDialog,
         true,
         {"retire"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NewPlay();
        ads->showRequests = 0;
        GameData::InterstitialCount = 0;

        Wreck();
        GameData::SetCoin(c.coins);
        if (c.declineTheContinue) {
            Choose(play->continueDialog, false);
            play->world.RunSeconds(c.thenWait);
            Back();
        } else {
            play->pause->OnPause();  // the pause button: Back would decline the offer
        }
        ASSERT_TRUE(play->pauseDialog->IsOpen());
        Choose(play->pauseDialog, true);
        ASSERT_TRUE(play->ending->IsEnding());
        if (c.tapAfterLeaving) {
            CommonDialog* offer = (*play).*c.tapAfterLeaving;
            ASSERT_TRUE(offer->IsOpen());
            c.select ? offer->OnSelect() : offer->OnClose();
        }
        play->world.RunSeconds(GameOverSeconds + 1.0);
        EXPECT_EQ(Sent(), c.sent);
        EXPECT_EQ(GameData::InterstitialCount, 1);
        EXPECT_EQ(ads->showRequests, 0) << "no interstitial on the first end of a play";
        EXPECT_FALSE(play->gameOverDialog->IsOpen());
    }
}

// A rewarded video covers the screen and counts in real time: a pause under it would let the
// video grant its continue while the play is frozen.
TEST_F(EndOfPlay, NothingPausesThePlayUnderARewardedVideoAndTheVideoStillSettlesTheOffer) {
    Wreck();
    Choose(play->continueDialog, true);
    play->world.Step(3);
    ASSERT_NE(ads->showing, 0);
    Back();
    play->pause->OnPause();
    play->scene.BroadcastFocus(false);
    EXPECT_FALSE(play->pauseDialog->IsOpen());
    EXPECT_FALSE(play->player->IsPause());
    EXPECT_EQ(engine::Time::TimeScale(), 1.0f);
    WatchVideo(true);
    EXPECT_EQ(play->player->GetStatus(), Status::Running);
    Back();
    EXPECT_TRUE(play->pauseDialog->IsOpen()) << "once the video is over, Back pauses again";
}

// The player's kill: the game ends while the big coin of the doubling still flies. Each
// moment up to its landing keeps the doubling in the save on disk.
TEST_F(EndOfPlay, AKillWhileTheDoublingsCoinFliesKeepsTheDoubling) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("tovira-doubling-" + std::to_string(::getpid()));
    for (const double killAfter : {0.0, 0.5, 1.5}) {
        SCOPED_TRACE("killed " + std::to_string(killAfter) + " s after the reward");
        fs::remove_all(dir);
        fs::create_directories(dir);
        const fs::path file = dir / engine::Preferences::FileName;
        ASSERT_TRUE(tovira::testing::KilledBySignal([&] {
            std::string error;
            bool damaged = false;
            auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
            if (!store) ::_exit(3);
            engine::Preferences::Use(std::move(store));
            Wreck();
            Choose(play->continueDialog, false);
            GameData::SetCoin(7);
            play->world.RunSeconds(GameOverSeconds);
            Choose(play->gameOverDialog, true);
            play->world.Step(3);
            WatchVideo(true);
            play->world.RunSeconds(killAfter);
        }));
        std::string error;
        bool damaged = false;
        auto store = engine::SqlitePreferenceStore::Open(file, error, damaged);
        ASSERT_TRUE(store) << error;
        EXPECT_EQ(store->GetInt("Coin", -1), 7);
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace tovira
