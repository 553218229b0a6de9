/*
 * Runs one set of typed tests against whichever advertising service a harness supplies. A test
 * creates an ad whose callbacks write into a NoticeLog, acts on it, then lets time pass in frames
 * of 0.1 s that also run the application's dispatched work. Notices belong to those frames and not
 * to the call that caused them, so the log is read after Run. The application is global state and
 * is reset before and after a test.
 */
#pragma once

// The behaviour every advertising service promises. An implementation's test file defines a
// harness and instantiates the suite with it:
//
//   struct Harness {
//       std::shared_ptr<Advertising> Make();         // a network that fills every request
//       std::shared_ptr<Advertising> MakeFailing();  // a network on which every load fails
//       void Wait(double seconds);                   // lets that much time pass
//       void WatchToEnd(Advertising& ads, AdId id);  // the viewer sits through the video
//       void CloseEarly(Advertising& ads, AdId id);  // the viewer closes it at once
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Local, AdvertisingContract, LocalAdsHarness);

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "services/advertising/Advertising.h"
#include "tests/services/support/Await.h"

namespace tovira::testing {

/// What one ad object heard, in order: "loaded", "failedToLoad", "opening", "failedToShow",
/// "closed", "earnedReward".
struct NoticeLog {
    // The callbacks made below capture this object's address, so the log must not be copied or
    // moved once they are handed out, and must outlive the last frame that can deliver a notice.
    std::vector<std::string> heard;
    services::Advertising::Notices Notices() {
        services::Advertising::Notices n;
        n.loaded = [this] { heard.push_back("loaded"); };
        // A failed load must give a reason; the reason of a failed show is not checked.
        n.failedToLoad = [this](const std::string& e) {
            EXPECT_FALSE(e.empty());
            heard.push_back("failedToLoad");
        };
        n.opening = [this] { heard.push_back("opening"); };
        n.failedToShow = [this](const std::string&) { heard.push_back("failedToShow"); };
        n.closed = [this] { heard.push_back("closed"); };
        n.earnedReward = [this] { heard.push_back("earnedReward"); };
        return n;
    }
};

template <class Harness>
class AdvertisingContract : public ::testing::Test {
protected:
    using Format = services::Advertising::Format;

    // `harness` is a member and so is built before this body runs: a harness constructor cannot
    // count on a reset application or a bound main thread.
    AdvertisingContract() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~AdvertisingContract() override { engine::Application::Reset(); }

    /// Frames of 0.1 s for `seconds`.
    void Run(double seconds) {
        // The clock moves before the dispatched work runs, so that work sees the time at the end
        // of its frame.
        for (double t = 0; t < seconds; t += 0.1) {
            harness.Wait(0.1);
            engine::Application::RunDispatched();
        }
    }
    // Brings a new ad to the loaded state, allowing the load 3 s. The log must come in empty, and
    // it is cleared at the end so that a test sees just the notices of its own steps.
    services::Advertising::AdId Loaded(services::Advertising& ads, Format format, NoticeLog& log) {
        const auto id =
            ads.CreateAd(format, "unit-" + std::to_string(static_cast<int>(format)), log.Notices());
        ads.Load(id);
        EXPECT_TRUE(log.heard.empty()) << "a notice came inside the call";
        Run(3.0);
        EXPECT_EQ(log.heard, std::vector<std::string>{"loaded"});
        EXPECT_TRUE(ads.IsLoaded(id));
        log.heard.clear();
        return id;
    }

    Harness harness;
};

TYPED_TEST_SUITE_P(AdvertisingContract);

TYPED_TEST_P(AdvertisingContract, StartsAfterTheCallAndKeepsTheChildDirectedTag) {
    auto ads = this->harness.Make();
    const auto result =
        Await<services::Advertising::InitResult>([&](auto done) { ads->Initialize(std::move(done)); });
    EXPECT_TRUE(result.succeeded) << result.error;
    EXPECT_FALSE(ads->IsChildDirected());
    // The tag starts off and takes effect at once, with no frame in between.
    ads->SetChildDirected(true);
    EXPECT_TRUE(ads->IsChildDirected());
}

TYPED_TEST_P(AdvertisingContract, ARewardedVideoWatchedToItsEndEarnsTheRewardAndIsUsedUp) {
    auto ads = this->harness.Make();
    NoticeLog log;
    const auto id = this->Loaded(*ads, TestFixture::Format::Rewarded, log);
    ads->Show(id);
    this->Run(0.2);
    // Comparing the whole list also proves that no reward came with the opening.
    EXPECT_EQ(log.heard, std::vector<std::string>{"opening"});
    EXPECT_FALSE(ads->IsLoaded(id)) << "a shown ad needs a new load";
    this->harness.WatchToEnd(*ads, id);
    this->Run(0.5);
    // The order is part of the promise: a caller that acts on "closed" already knows whether the
    // reward was earned.
    EXPECT_EQ(log.heard, (std::vector<std::string>{"opening", "earnedReward", "closed"}));
}

TYPED_TEST_P(AdvertisingContract, ARewardedVideoClosedEarlyEarnsNothing) {
    auto ads = this->harness.Make();
    NoticeLog log;
    const auto id = this->Loaded(*ads, TestFixture::Format::Rewarded, log);
    ads->Show(id);
    this->Run(0.2);
    this->harness.CloseEarly(*ads, id);
    // Ten seconds give a reward timer left running after the close the time to fire.
    this->Run(10.0);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"opening", "closed"}));
}

TYPED_TEST_P(AdvertisingContract, AnInterstitialOpensAndCloses) {
    auto ads = this->harness.Make();
    NoticeLog log;
    const auto id = this->Loaded(*ads, TestFixture::Format::Interstitial, log);
    ads->Show(id);
    this->Run(0.2);
    this->harness.CloseEarly(*ads, id);
    this->Run(0.2);
    // An interstitial has the same open and close notices as a rewarded video, but no
    // "earnedReward".
    EXPECT_EQ(log.heard, (std::vector<std::string>{"opening", "closed"}));
}

TYPED_TEST_P(AdvertisingContract, ShowingWhatIsNotLoadedFailsToShow) {
    auto ads = this->harness.Make();
    NoticeLog log;
    const auto id = ads->CreateAd(TestFixture::Format::Rewarded, "unit", log.Notices());
    // Without a load the show must still be answered, by one failure and neither "opening" nor
    // "closed".
    ads->Show(id);
    this->Run(0.2);
    EXPECT_EQ(log.heard, std::vector<std::string>{"failedToShow"});
}

TYPED_TEST_P(AdvertisingContract, AFailingNetworkReportsEveryLoadAsAFailure) {
    auto ads = this->harness.MakeFailing();
    NoticeLog log;
    const auto id = ads->CreateAd(TestFixture::Format::Interstitial, "unit", log.Notices());
    ads->Load(id);
    this->Run(3.0);
    // One load gives one notice: a service that retried by itself would add more within the 3 s.
    EXPECT_EQ(log.heard, std::vector<std::string>{"failedToLoad"});
    EXPECT_FALSE(ads->IsLoaded(id));
}

TYPED_TEST_P(AdvertisingContract, ADestroyedAdHearsNothingMore) {
    auto ads = this->harness.Make();
    NoticeLog log;
    const auto id = ads->CreateAd(TestFixture::Format::Rewarded, "unit", log.Notices());
    ads->Load(id);
    // The load is still under way here, so its completion has to find the ad gone and stay silent.
    ads->DestroyAd(id);
    this->Run(3.0);
    EXPECT_TRUE(log.heard.empty());
}

TYPED_TEST_P(AdvertisingContract, BannerViewsComeAndGo) {
    auto ads = this->harness.Make();
    // Two banners of the same unit are separate views with their own ids, counted one by one.
    const auto a = ads->CreateBanner("banner"), b = ads->CreateBanner("banner");
    EXPECT_NE(a, b);
    EXPECT_EQ(ads->BannerCount(), 2);
    ads->DestroyBanner(a);
    ads->DestroyBanner(b);
    EXPECT_EQ(ads->BannerCount(), 0);
}

// A new TYPED_TEST_P has to be listed here as well; googletest reports one left out as an error.
REGISTER_TYPED_TEST_SUITE_P(AdvertisingContract, StartsAfterTheCallAndKeepsTheChildDirectedTag,
                            ARewardedVideoWatchedToItsEndEarnsTheRewardAndIsUsedUp,
                            ARewardedVideoClosedEarlyEarnsNothing, AnInterstitialOpensAndCloses,
                            ShowingWhatIsNotLoadedFailsToShow, AFailingNetworkReportsEveryLoadAsAFailure,
                            ADestroyedAdHearsNothingMore, BannerViewsComeAndGo);

}  // namespace tovira::testing
