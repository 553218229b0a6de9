#include "game/screens/LogoScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "engine/app/Application.h"
#include "engine/scene/Scene.h"
#include "engine/ui/CanvasGroup.h"
#include "game/core/GameData.h"
#include "game/core/SaveData.h"
#include "game/online/CloudManager.h"
#include "game/screens/Fade.h"
#include "game/screens/ScreenManager.h"
#include "services/remoteconfig/FakeRemoteConfig.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScreenManagerTestAccess.h"
#include "tests/support/TestWorld.h"

using tovira::CloudManager;
using tovira::GameData;
using tovira::LogoScreen;
using tovira::SaveData;
using tovira::ScreenManager;
using tovira::ScreenManagerTestAccess;
using tovira::services::FakeRemoteConfig;
using tovira::services::RemoteConfig;
using tovira::testing::LogCapture;
using tovira::testing::TestWorld;
using Num = ScreenManager::ScreenNum;

namespace {

struct VersionCase {
    const char* text;
    int number;
};

class VersionNumber : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionNumber, IsUpToThreeNumbersOfTwoDigits) {
    EXPECT_EQ(LogoScreen::GetVersionNum(GetParam().text), GetParam().number) << GetParam().text;
}

// Each part takes two decimal digits: "1.2.3" is 1 * 10000 + 2 * 100 + 3 = 10203. Missing parts
// count as zero, so "1.10" is 11000, and a leading zero does no harm. A fourth part, a part of
// three digits, an empty part, a sign, a space or a suffix makes the whole text 0.
INSTANTIATE_TEST_SUITE_P(Versions, VersionNumber,
                         ::testing::Values(VersionCase{"1.2.3", 10203}, VersionCase{"1.10", 11000},
                                           VersionCase{"2", 20000}, VersionCase{"0.1.0", 100},
                                           VersionCase{"99.99.99", 999999}, VersionCase{"1.2.3.4", 0},
                                           VersionCase{"1.100", 0}, VersionCase{"1..2", 0},
                                           VersionCase{"1.2.", 0}, VersionCase{"", 0}, VersionCase{"1.-1", 0},
                                           VersionCase{"1.2.3-beta", 0}, VersionCase{" 1", 0},
                                           VersionCase{"+1", 0}, VersionCase{"01.2", 10200},
                                           VersionCase{"99999999999", 0}));

// The remote version, the flag and offVersion are read from the saved data, and the installed
// version is passed in. offVersion is the version whose notice was switched off; it silences that
// version and no other.
struct UpdateCase {
    const char* name;
    const char* remote;
    const char* installed;
    bool force;
    const char* offVersion;
    bool due;
};

class UpdateDecision : public ::testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateDecision, FollowsTheRemoteVersionTheRequiredFlagAndTheSwitch) {
    TestWorld world;  // fresh preferences
    const UpdateCase& c = GetParam();
    SaveData::SetRemoteConfigCurrentVersion(c.remote);
    SaveData::SetRemoteConfigRequireForceUpdate(c.force);
    SaveData::SetAppUpdateNotificationOffVersion(c.offVersion);
    EXPECT_EQ(LogoScreen::CheckAppUpdate(c.installed), c.due);
}

// OlderRemoteByNumber guards against comparing text: "1.2" is 10200 and "1.10" is 11000, though as
// text "1.2" sorts later. UnnumberedRemote has the number 0, below 10202, and is still due, so the
// number alone does not decide. The required flag overrides the switch but not the need for a
// newer version.
INSTANTIATE_TEST_SUITE_P(
    Notices, UpdateDecision,
    ::testing::Values(UpdateCase{"NeverFetched", "", "1.0", false, "", false},
                      UpdateCase{"SameVersion", "1.2.3", "1.2.3", false, "", false},
                      UpdateCase{"NewerRemote", "1.3", "1.2.9", false, "", true},
                      UpdateCase{"OlderRemoteByNumber", "1.2", "1.10", false, "", false},
                      UpdateCase{"UnnumberedRemote", "1.2.3-beta", "1.2.2", false, "", true},
                      UpdateCase{"SwitchedOffForThisVersion", "1.3", "1.2", false, "1.3", false},
                      UpdateCase{"SwitchedOffForAnEarlierVersion", "1.4", "1.2", false, "1.3", true},
                      UpdateCase{"RequiredBeatsTheSwitch", "1.3", "1.2", true, "1.3", true},
                      UpdateCase{"RequiredButNotNewer", "1.2", "1.3", true, "", false}),
    [](const auto& instance) { return std::string(instance.param.name); });

// The start-up screen under a screen manager whose other screens only say who they are.
struct StartUp : ::testing::Test {
    TestWorld world;
    LogCapture log{{engine::LogType::Log, engine::LogType::Warning}};
    // Shared with RemoteConfig, so a test can still change the fake's answers after SetUp has
    // installed it.
    std::shared_ptr<FakeRemoteConfig> remote = std::make_shared<FakeRemoteConfig>();
    ScreenManager* manager = nullptr;

    // The static state of the cloud and game data is cleared first, since an earlier test may have
    // left it filled. The screens are described as templates here and built later by the manager.
    void SetUp() override {
        CloudManager::Reset();
        GameData::Reset();
        RemoteConfig::Use(remote);
        auto& scene = world.Scene();
        auto& fadeObject = scene.CreateObject("Fade");
        auto& cover =
            scene.CreateObject("Cover", &fadeObject.GetTransform()).AddComponent<engine::CanvasGroup>();
        auto& fade = fadeObject.AddComponent<tovira::Fade>();
        fade.coverGroup = &cover;
        manager = &scene.CreateObject("ScreenManager").AddComponent<ScreenManager>();
        manager->fade = &fade;
        // Slot 0 is the screen the manager starts with. The loading object is a child of the
        // logo's root, so it goes away together with the screen.
        manager->screenList[0] = engine::Template("Logo", [](engine::SceneObject& root) {
            auto& logo = root.AddComponent<LogoScreen>();
            logo.loading = &root.GetScene().CreateObject("Loading", &root.GetTransform());
        });
        // Starts at 1 to leave the logo in slot 0. A bare ScreenBase does no work of its own, so
        // nothing but the logo screen's choice moves the manager on.
        for (std::size_t i = 1; i < ScreenManager::ScreenCount; ++i)
            manager->screenList[i] =
                engine::Template(ScreenManager::ScreenName(static_cast<Num>(i)),
                                 [](engine::SceneObject& root) { root.AddComponent<tovira::ScreenBase>(); });
    }
    void TearDown() override {
        RemoteConfig::Use(nullptr);
        CloudManager::Reset();
    }
    // Seconds of real time, from the first frame, until the manager heads for another screen.
    double UntilLeaving(double limit = 60.0) {
        const double dt = 1.0 / 60.0;
        for (double t = 0; t < limit; t += dt) {
            world.Step(1, dt);
            // Returns the time before this frame's dt is added, so leaving in the very first frame
            // would give 0.
            if (manager->CurrentScreenNum() != Num::Logo) return t;
        }
        // The limit passed without a change of screen. Being negative, the result fails the lower
        // bounds that the timing tests check.
        return -1.0;
    }
    int Events(const std::string& name) const {
        // Compares the whole message, prefix and colour tags included, so an event whose name
        // merely contains this one is not counted.
        return static_cast<int>(std::count(log.messages.begin(), log.messages.end(),
                                           "<color=lime>LogEvent : af_" + name + "</color>"));
    }
    bool LoadingShown() {
        // Once the logo screen is gone the search finds nothing, and that counts as not shown.
        auto* logo = world.Scene().FindFirst<LogoScreen>();
        return logo && logo->loading && logo->loading->ActiveSelf();
    }
};

TEST_F(StartUp, StaysFourSecondsWhenTheCloudAnswersAtOnceAndThenGoesToTheTitle) {
    const double left = UntilLeaving();
    // The small allowance covers the rounding that builds up when sixtieths of a second are added;
    // the upper bound leaves about six frames for the change itself.
    EXPECT_GE(left, LogoScreen::LogoTime - 1e-6);
    EXPECT_LT(left, LogoScreen::LogoTime + 0.1);
    EXPECT_EQ(manager->CurrentScreenNum(), Num::Title);
    EXPECT_FALSE(LoadingShown());
    EXPECT_EQ(SaveData::RemoteConfigCurrentVersion(), "")
        << "no store address: nothing an update notice needs";
}

TEST_F(StartUp, SendsFirstOpenOnceThenAppUpdateOnceForANewVersion) {
    UntilLeaving();
    EXPECT_EQ(Events("first_open"), 1);
    EXPECT_EQ(SaveData::AppVersion(), engine::Application::Version());
    ScreenManagerTestAccess::LoadScreen(*manager, Num::Logo, 1.0f);
    // UntilLeaving returns at the first frame whose current screen is not the logo. These frames
    // let the manager get back to the logo first; otherwise the call could end at once and the
    // events be counted too early.
    world.Step(120);
    UntilLeaving();
    EXPECT_EQ(Events("first_open"), 1) << "an unchanged version sends nothing";
    EXPECT_EQ(Events("app_update"), 0);
    // A saved version that differs from the running one is an update. The first run had no saved
    // version, and that made it a first open.
    SaveData::SetAppVersion("0.0.1");
    ScreenManagerTestAccess::LoadScreen(*manager, Num::Logo, 1.0f);
    world.Step(120);
    UntilLeaving();
    EXPECT_EQ(Events("first_open"), 1);
    EXPECT_EQ(Events("app_update"), 1);
}

TEST_F(StartUp, ACloudThatNeverAnswersIsGivenUpAfterFifteenSeconds) {
    // The fake holds back its answers, so the fetch stays open for the whole test and the screen
    // can leave only by its own time limit.
    remote->completions.SetHolding(true);
    const double left = UntilLeaving();
    EXPECT_GT(left, LogoScreen::TimeOut);
    EXPECT_LT(left, LogoScreen::TimeOut + 0.2);
    EXPECT_FALSE(CloudManager::IsInit());
    EXPECT_EQ(manager->CurrentScreenNum(), Num::Title);
}

TEST_F(StartUp, ShowsTheWaitingIndicatorOnlyAfterThreeSlowSeconds) {
    remote->completions.SetHolding(true);
    // The check at 2.9 s lies just before the three-second mark and the next one, at 3.2 s, just
    // after it. With the answer held back, the screen is still waiting at both.
    world.RunSeconds(2.9);
    EXPECT_FALSE(LoadingShown());
    world.RunSeconds(0.3);
    EXPECT_TRUE(LoadingShown());
}

TEST_F(StartUp, APublishedVersionWithAStoreIsSavedAndBringsTheNotice) {
    // The version and the store address go together: the notice needs both. The reward switch
    // arrives as the text "true" and has to end up as a bool in GameData.
    remote->remote = {{CloudManager::CurrentVersionKey, "9.0"},
                      {CloudManager::StoreUrlAndroidKey, "https://store.example.org/tovira"},
                      {CloudManager::RewardOffKey, "true"}};
    UntilLeaving();
    EXPECT_EQ(manager->CurrentScreenNum(), Num::AppUpdate);
    EXPECT_EQ(SaveData::RemoteConfigCurrentVersion(), "9.0");
    EXPECT_EQ(SaveData::RemoteConfigStoreUrlAndroid(), "https://store.example.org/tovira");
    EXPECT_TRUE(GameData::IsRewardAdOff);
}

TEST_F(StartUp, AFailedFetchKeepsTheValuesOfAnEarlierRun) {
    SaveData::SetRemoteConfigCurrentVersion("5.0");
    SaveData::SetRemoteConfigStoreUrlAndroid("https://store.example.org/old");
    remote->fetchStatus = RemoteConfig::FetchStatus::Failure;
    // The fake offers 9.0 although its fetch fails, so finding 5.0 afterwards proves that the
    // saved value was kept and the unfetched one not used.
    remote->remote = {{CloudManager::CurrentVersionKey, "9.0"},
                      {CloudManager::StoreUrlAndroidKey, "https://x.example"}};
    UntilLeaving();
    EXPECT_EQ(SaveData::RemoteConfigCurrentVersion(), "5.0");
    EXPECT_EQ(CloudManager::IsAppUpdateStatus(), CloudManager::AppUpdate::error);
    EXPECT_EQ(manager->CurrentScreenNum(), Num::AppUpdate) << "the earlier run's version is newer";
}

TEST_F(StartUp, WithoutTheCloudServicesNothingIsFetched) {
    // An unavailable service must not count as an error or leave the manager busy: the status ends
    // as success, no fetch is counted and the screen goes on to the title.
    remote->available = false;
    UntilLeaving();
    EXPECT_EQ(remote->fetches, 0);
    EXPECT_FALSE(CloudManager::IsBusy());
    EXPECT_EQ(CloudManager::IsAppUpdateStatus(), CloudManager::AppUpdate::success);
    EXPECT_EQ(manager->CurrentScreenNum(), Num::Title);
}

}  // namespace
