/*
 * Runs the house-ad service through the shared advertising contract, then tests what is particular
 * to it: the countdown panel, slow loads, banners and the reading of its configuration. The
 * service asks a callback for the time, and that callback returns the harness's `now`, so frames
 * move the clock without sleeping. The on-screen tests look at View for what a player would see
 * and at the NoticeLog for what the game would hear.
 */
#include "engine/resources/Resources.h"
#include "services/advertising/LocalAdvertising.h"
#include "tests/services/advertising/AdvertisingContract.h"

namespace tovira::testing {
namespace {

using services::LocalAdvertising;

services::HouseAdConfig Config() {
    services::HouseAdConfig c;
    // The order counts: the banner test expects the first promotion, ONE.
    c.promotions = {{"ONE", "first", "#102030"}, {"TWO", "second", "#405060"}};
    return c;
}

struct LocalAdsHarness {
    double now = 0.0;
    std::shared_ptr<services::Advertising> Make() { return Build(LocalAdvertising::Mode::House); }
    std::shared_ptr<services::Advertising> MakeFailing() { return Build(LocalAdvertising::Mode::Fail); }
    std::shared_ptr<services::Advertising> Build(LocalAdvertising::Mode mode) {
        // The service reads `now` through this pointer for as long as it lives, so the harness
        // must stay in place and outlive it.
        return std::make_shared<LocalAdvertising>(Config(), mode, [this] { return now; });
    }
    void Wait(double seconds) { now += seconds; }
    // The video ends by itself once its time has run on screen.
    void WatchToEnd(services::Advertising&, services::Advertising::AdId) { now += Config().rewardSeconds; }
    // The press acts on the ad that is on screen, so no id is passed on.
    void CloseEarly(services::Advertising& ads, services::Advertising::AdId) {
        static_cast<LocalAdvertising&>(ads).PressClose();
    }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Local, AdvertisingContract, LocalAdsHarness);

// A house-ad service on a clock the test turns, frames of 0.1 s.
struct HouseAds {
    HouseAds() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~HouseAds() { engine::Application::Reset(); }
    LocalAdsHarness harness;
    void Run(double seconds) {
        // Adding 0.1 is not exact in binary: ten additions give slightly less than 1, so Run(1.0)
        // makes eleven frames. Expectations need about a frame of slack.
        for (double t = 0; t < seconds; t += 0.1) {
            harness.Wait(0.1);
            engine::Application::RunDispatched();
        }
    }
    // Expects the load to finish within a second and does not check it; a slower one would leave
    // its "loaded" among the notices the test compares later.
    services::Advertising::AdId Loaded(services::Advertising& ads, services::Advertising::Format format,
                                       NoticeLog& log) {
        const auto id = ads.CreateAd(format, "unit", log.Notices());
        ads.Load(id);
        Run(1.0);
        log.heard.clear();
        return id;
    }
};

TEST(HouseAdsOnScreen, TheRewardedPanelCountsDownAndTheRewardComesOnlyAtItsEnd) {
    HouseAds t;
    auto ads = std::static_pointer_cast<LocalAdvertising>(t.harness.Make());
    NoticeLog log;
    const auto id = t.Loaded(*ads, services::Advertising::Format::Rewarded, log);
    ads->Show(id);
    t.Run(0.2);
    auto view = ads->View();
    ASSERT_TRUE(view.fullScreen);
    EXPECT_EQ(view.fullScreen->format, services::Advertising::Format::Rewarded);
    // A 5 s video shown for 0.2 s has 4.8 s left; the tolerance covers one frame of 0.1 s either
    // way.
    EXPECT_NEAR(view.fullScreen->secondsLeft, 4.8, 0.11);
    // This brings the video to about 4.7 s, still short of its 5 s; the next half second carries
    // it past the end.
    t.Run(4.5);
    EXPECT_EQ(log.heard, std::vector<std::string>{"opening"}) << "no reward before the end";
    t.Run(0.5);
    EXPECT_EQ(log.heard, (std::vector<std::string>{"opening", "earnedReward", "closed"}));
    EXPECT_FALSE(ads->View().fullScreen) << "the panel goes when the video ends";
}

TEST(HouseAdsOnScreen, SlowLoadsOutlastTheLongestWaitAndFailingOnesShowNoBanner) {
    HouseAds t;
    auto slow = std::static_pointer_cast<LocalAdvertising>(t.harness.Build(LocalAdvertising::Mode::Slow));
    NoticeLog log;
    const auto id = slow->CreateAd(services::Advertising::Format::Rewarded, "unit", log.Notices());
    slow->Load(id);
    // Together with the run below this brackets the slow load: unfinished at 10.5 s, finished by
    // about 12.5 s.
    t.Run(10.5);
    EXPECT_TRUE(log.heard.empty()) << "still loading after the rewarded video's 10 s";
    t.Run(2.0);
    EXPECT_EQ(log.heard, std::vector<std::string>{"loaded"});

    auto failing = std::static_pointer_cast<LocalAdvertising>(t.harness.MakeFailing());
    failing->CreateBanner("banner");
    t.Run(2.0);
    // A banner has no notices in this test, so a failed load shows as a view without one.
    EXPECT_FALSE(failing->View().banner);
    // The three services share one clock, which already stands past 14 s. The banner's load must
    // therefore count from its creation, or it would show at once.
    auto house = std::static_pointer_cast<LocalAdvertising>(t.harness.Make());
    house->CreateBanner("banner");
    EXPECT_FALSE(house->View().banner) << "not before it has loaded";
    t.Run(1.0);
    ASSERT_TRUE(house->View().banner);
    EXPECT_EQ(house->View().banner->title, "ONE");
}

TEST(HouseAdConfigFile, TheShippedTableReadsAndEveryFaultIsNamed) {
    std::string error;
    auto shipped = services::HouseAdConfig::Load(engine::Resources::PathOf("ads.json"), error);
    ASSERT_TRUE(shipped) << error;
    // These are values of the shipped ads.json, so a change to that table needs a change here.
    EXPECT_EQ(shipped->rewardUnitId.size(), 2u) << "continue and coin doubling";
    EXPECT_EQ(shipped->rewardSeconds, 5.0);

    // The fragment ends in a comma so that a further field, or the promotions, can follow it
    // inside the braces.
    const std::string units =
        R"("bannerUnitId":["b"],"interstitialUnitId":["i"],"rewardUnitId":["r1","r2"],)";
    const std::string promo = R"("promotions":[{"title":"T","text":"x"}])";
    struct Case {
        std::string json;
        const char* named;
    };
    // The cases cover missing unit ids, one reward unit where two are needed, a space in an id,
    // values of the wrong type or out of range, an empty list or title, and an unknown key. 1e400
    // is well-formed JSON, but the largest double is about 1.8e308.
    for (const Case& c : std::vector<Case>{
             {"[]", "not a JSON object"},
             {"{" + promo + "}", "bannerUnitId"},
             {R"({"bannerUnitId":["b"],"interstitialUnitId":["i"],"rewardUnitId":["r1"],)" + promo + "}",
              "rewardUnitId"},
             {R"({"bannerUnitId":["b c"],"interstitialUnitId":["i"],"rewardUnitId":["r1","r2"],)" + promo +
                  "}",
              "bannerUnitId"},
             {"{" + units + R"("rewardSeconds":1e400,)" + promo + "}", ""},
             {"{" + units + R"("rewardSeconds":0,)" + promo + "}", "rewardSeconds"},
             {"{" + units + R"("slowLoadSeconds":9,)" + promo + "}", "slowLoadSeconds"},
             {"{" + units + R"("setCoppa":"yes",)" + promo + "}", "setCoppa"},
             {"{" + units + R"("promotions":[]})", "promotions"},
             {"{" + units + R"("promotions":[{"title":"","text":"x"}]})", "title"},
             {"{" + units + R"("promotions":[{"title":"T","text":"x","colour":"red"}]})", "colour"},
         }) {
        SCOPED_TRACE(c.json);
        EXPECT_FALSE(services::HouseAdConfig::Parse(c.json, "ads.json", error));
        // The message must name the file as well as the field, so that a reader knows where to
        // look.
        EXPECT_NE(error.find("ads.json"), std::string::npos) << error;
        EXPECT_NE(error.find(c.named), std::string::npos) << error;
    }
    // The same fragments without a fault are accepted, which shows that the refusals above came
    // from the broken part.
    EXPECT_TRUE(services::HouseAdConfig::Parse("{" + units + promo + "}", "ads.json", error)) << error;
}

}  // namespace tovira::testing
