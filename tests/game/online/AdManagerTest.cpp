/*
 * Drives the ad manager against a fake advertising service and checks the results its callbacks
 * deliver. Build makes an unstarted manager with its unit ids, and Start also runs Init and steps
 * until the service is up. Tests then ask for an ad, play the service's part through the fake
 * (hold or fail loads, close a video, earn a reward) and step frames before reading the results
 * that Record collected. The fake's request counters show what was asked of the service.
 */
#include "game/online/AdManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/online/AdBanner.h"
#include "game/online/AdInterstitial.h"
#include "game/online/AdReward.h"
#include "services/advertising/FakeAdvertising.h"
#include "tests/support/TestWorld.h"

namespace tovira {
namespace {

using Result = AdManager::ActionResult;
using Unit = AdManager::UnitType;

struct Ads : ::testing::Test {
    testing::TestWorld world;
    std::shared_ptr<services::FakeAdvertising> fake = std::make_shared<services::FakeAdvertising>();
    AdManager* ads = nullptr;
    engine::SceneObject* loading = nullptr;
    std::vector<Result> results;

    Ads() { services::Advertising::Use(fake); }
    // This body runs before the members are destroyed, so the world and its ad objects go away
    // after the fake has been uninstalled.
    ~Ads() override { services::Advertising::Use(nullptr); }

    // Init makes one unit per id listed here, so ids and template are set before it is called.
    void Build(bool coppa = false) {
        engine::SceneObject& o = world.Scene().CreateObject("AdManager");
        ads = &o.AddComponent<AdManager>();
        ads->bannerUnitId = {"banner"};
        ads->interstitialUnitId = {"interstitial"};
        ads->rewardUnitId = {"continue", "double"};
        ads->setCoppa = coppa;
        ads->unitHolder = engine::Template("AdUnit", [](engine::SceneObject&) {});
        loading = &world.Scene().CreateObject("Loading");
        loading->SetActive(false);
        ads->loadingMsg = loading;
    }
    void Start(bool coppa = false) {
        Build(coppa);
        world.Step();
        ads->Init();
        world.Step(3);
        ASSERT_TRUE(ads->IsInitSdk());
    }
    AdManager::Callback Record() {
        return [this](Result r) { results.push_back(r); };
    }
    services::Advertising::AdId ShownReward() {
        // EXPECT is used because ASSERT returns without a value and so cannot stand in a function
        // that returns an id. Callers must have shown exactly one ad since the fake was made.
        EXPECT_EQ(fake->showRequests, 1);
        return fake->showing;
    }
};

TEST_F(Ads, StartsOnceMakesNamedUnitsAndTagsChildDirectedRequestsBeforeAnyUnitExists) {
    struct Case {
        bool coppa;
        int tagged;
    };
    for (const Case c : {Case{false, 0}, Case{true, 1}}) {
        SCOPED_TRACE(c.coppa ? "setCoppa on" : "setCoppa off");
        fake = std::make_shared<services::FakeAdvertising>();
        services::Advertising::Use(fake);
        Build(c.coppa);
        world.Step();
        ads->Init();
        ads->Init();  // busy: nothing more
        EXPECT_EQ(fake->initializeCalls, 1);
        EXPECT_TRUE(ads->IsBusy());
        // No unit exists until the service has answered, which leaves room for the child-directed
        // tag to be sent first.
        EXPECT_TRUE(ads->Rewards().empty());
        world.Step(3);
        EXPECT_EQ(fake->childDirectedCalls, c.tagged);
        EXPECT_EQ(fake->IsChildDirected(), c.coppa);
        ads->Init();
        EXPECT_EQ(fake->initializeCalls, 1) << "started for good";
        ASSERT_EQ(ads->Rewards().size(), 2u);
        EXPECT_EQ(ads->Rewards()[1]->Owner().Name(), "Reward[double]");
        EXPECT_EQ(ads->Interstitials()[0]->Owner().Name(), "Interstitial[interstitial]");
        EXPECT_EQ(ads->Banners()[0]->Owner().Name(), "Banner[banner]");
        engine::Destroy(ads->Owner());
        world.Step();
    }
}

TEST_F(Ads, AWatchedVideoGivesShowThenOneRewardEvenWhenTheEarnedNoticeFollowsTheClose) {
    Start();
    ads->ShowReward(Unit::RewardContinue, Record());
    world.Step(3);
    const auto id = ShownReward();
    ASSERT_NE(id, 0);
    EXPECT_EQ(results, std::vector<Result>{Result::Show});
    // Closed, then earned, in the same frame; then a second close of the same showing.
    fake->Close(id);
    // The notice arrives after the close, so the manager cannot report Close the moment the video
    // ends; it has to leave time for a late reward.
    fake->EarnReward(id);
    fake->Close(id);
    world.Step(3);
    EXPECT_EQ(results, (std::vector<Result>{Result::Show, Result::Reward}));
}

TEST_F(Ads, AVideoClosedEarlyGivesClose) {
    Start();
    ads->ShowReward(Unit::RewardDoubleCoin, Record());
    world.Step(3);
    fake->Close(ShownReward());
    world.Step(3);
    EXPECT_EQ(results, (std::vector<Result>{Result::Show, Result::Close}));
}

TEST_F(Ads, ALoadedVideoIsShownInTheFrameOfTheRequestAndTheLoadingMessageComesAndGoesWithIt) {
    Start();
    ads->Load();
    world.Step(3);
    const int loads = fake->loadRequests;
    ads->ShowReward(Unit::RewardContinue, Record());
    // No frame is stepped after ShowReward, so the show request must have been sent inside the
    // call.
    EXPECT_EQ(fake->showRequests, 1) << "asked to show at once";
    EXPECT_FALSE(loading->ActiveSelf());
    EXPECT_EQ(fake->loadRequests, loads) << "a loaded video is not loaded again";
}

TEST_F(Ads, ARequestWhileALoadIsOutstandingWaitsForItAndSendsNoSecond) {
    Start();
    // Held loads get no answer, so the request from Load is still open when ShowReward comes.
    fake->holdLoads = true;
    ads->Load();
    world.Step();
    const int loads = fake->loadRequests;
    ads->ShowReward(Unit::RewardContinue, Record());
    world.Step(5);
    EXPECT_EQ(fake->loadRequests, loads);
    EXPECT_TRUE(loading->ActiveSelf()) << "waiting, with the loading message";
    EXPECT_TRUE(results.empty());
}

TEST_F(Ads, NoAdWithinTheLimitIsAnError) {
    struct Case {
        bool reward;
        double limit;
    };
    for (const Case c : {Case{true, AdReward::LimitTime}, Case{false, AdInterstitial::LimitTime}}) {
        SCOPED_TRACE(c.reward ? "rewarded" : "interstitial");
        results.clear();
        fake = std::make_shared<services::FakeAdvertising>();
        fake->holdLoads = true;
        services::Advertising::Use(fake);
        // Null in the first case, where nothing has been built. In the second the old manager is
        // destroyed before Start replaces the pointer.
        if (ads) engine::Destroy(ads->Owner());
        Start();
        if (c.reward)
            ads->ShowReward(Unit::RewardContinue, Record());
        else
            ads->ShowInterstitial(Unit::Interstitial, Record());
        // Steps to 0.1 seconds before the limit, then to 0.2 seconds after it, so the error is
        // pinned to that window.
        world.RunSeconds(c.limit - 0.1);
        EXPECT_TRUE(results.empty());
        world.RunSeconds(0.3);
        EXPECT_EQ(results, std::vector<Result>{Result::Error});
        EXPECT_FALSE(loading->ActiveSelf());
    }
}

TEST_F(Ads, AFailedLoadIsTriedThreeTimesMoreAndThenGivesUpUntilTheNextLoad) {
    Start();
    // More failures than there are tries, so no load can succeed. If MaxRetryCount is 3, the three
    // units make 3 * (1 + 3) = 12 requests. RetryCount ends one above the maximum because the last
    // failure is counted too.
    fake->FailNext(100);
    ads->Load();
    world.Step(10);
    // Two units of each kind pass through the same fake: one interstitial, two rewarded.
    EXPECT_EQ(fake->loadRequests, 3 * (1 + AdManager::MaxRetryCount));
    for (const auto& r : ads->Rewards()) EXPECT_EQ(r->RetryCount(), AdManager::MaxRetryCount + 1);
    ads->ShowReward(Unit::RewardContinue, Record());
    world.Step(10);
    EXPECT_EQ(results, std::vector<Result>{Result::Error}) << "the show request's own tries fail too";
}

TEST_F(Ads, AnInterstitialGivesShowThenCloseAndLoadsTheNext) {
    Start();
    ads->ShowInterstitial(Unit::Interstitial, Record());
    world.Step(3);
    const int loads = fake->loadRequests;
    fake->Close(fake->showing);
    world.Step(3);
    EXPECT_EQ(results, (std::vector<Result>{Result::Show, Result::Close}));
    EXPECT_EQ(fake->loadRequests, loads + 1);
}

TEST_F(Ads, ARequestNoUnitCanTakeEndsInExactlyOneError) {
    Build();
    world.Step();
    ads->ShowReward(Unit::RewardContinue, Record());  // before the service has started
    world.Step(2);
    EXPECT_EQ(results, std::vector<Result>{Result::Error});
    ads->Init();
    world.Step(3);
    // Two rewarded ids are configured, so 7 selects no unit. The results grow from one Error to
    // two, so neither request reported twice.
    ads->ShowReward(static_cast<Unit>(7), Record());  // beyond the configured units
    world.Step(2);
    EXPECT_EQ(results, (std::vector<Result>{Result::Error, Result::Error}));
}

TEST_F(Ads, ShowingTheBannerTwiceLeavesOneViewAndHidingRemovesIt) {
    Start();
    ads->ShowBanner(Unit::Banner);
    ads->ShowBanner(Unit::Banner);
    EXPECT_EQ(fake->BannerCount(), 1);
    ads->HideBanner(Unit::Banner);
    EXPECT_EQ(fake->BannerCount(), 0);
}

}  // namespace
}  // namespace tovira
