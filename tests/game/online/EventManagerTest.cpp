/*
 * Checks that game events reach the analytics and attribution services under the right names. The
 * fixture installs fakes for both and for push messages, then makes the event manager; CloudUp
 * adds the cloud services, without which Send reaches attribution alone. Tests call Send or
 * SendDefault, or feed the scene focus and background changes and the push fake registration
 * tokens, and then read what the fakes stored.
 */
#include "game/online/EventManager.h"

#include <gtest/gtest.h>

#include "game/online/CloudManager.h"
#include "services/analytics/FakeAnalytics.h"
#include "services/attribution/FakeAttribution.h"
#include "services/push/FakePushMessaging.h"
#include "services/remoteconfig/FakeRemoteConfig.h"
#include "tests/support/TestWorld.h"

namespace tovira {
namespace {

using Trigger = EventManager::EVENT_TRIGGER;
using Values = services::Attribution::Values;

struct Events : ::testing::Test {
    testing::TestWorld world;
    std::shared_ptr<services::FakeAnalytics> analytics = std::make_shared<services::FakeAnalytics>();
    std::shared_ptr<services::FakeAttribution> attribution = std::make_shared<services::FakeAttribution>();
    std::shared_ptr<services::FakePushMessaging> push = std::make_shared<services::FakePushMessaging>();
    EventManager* events = nullptr;

    Events() {
        // The cloud state is static and would carry over from an earlier test. The fakes go in
        // before the manager is created, so nothing it does at start can miss them.
        CloudManager::Reset();
        services::Analytics::Use(analytics);
        services::Attribution::Use(attribution);
        services::PushMessaging::Use(push);
        events = &world.Scene().CreateObject("Persistent").AddComponent<EventManager>();
        world.Step();
    }
    ~Events() override {
        services::Analytics::Use(nullptr);
        services::Attribution::Use(nullptr);
        services::PushMessaging::Use(nullptr);
        services::RemoteConfig::Use(nullptr);
        CloudManager::Reset();
    }
    void CloudUp() {
        // The fake remote config goes in first because Init starts the cloud services, which
        // become ready within two frames.
        services::RemoteConfig::Use(std::make_shared<services::FakeRemoteConfig>());
        CloudManager::Init();
        world.Step(2);
        ASSERT_TRUE(CloudManager::IsInit());
    }
    std::vector<std::string> Tracked() const {
        std::vector<std::string> names;
        for (const auto& t : attribution->tracked) names.push_back(t.name);
        return names;
    }
};

TEST_F(Events, EveryEventHasItsOwnNameOnTheWire) {
    ASSERT_EQ(EventManager::EventList.size(), 31u);
    // EventList is indexed by the enum's value, so both must keep the same order; a name inserted
    // in one alone shifts the ones after it. The probes at three places and the size of 31 guard
    // that order.
    EXPECT_EQ(EventManager::EventList[static_cast<std::size_t>(Trigger::unlock_ship)], "unlock_ship");
    EXPECT_EQ(EventManager::EventList[static_cast<std::size_t>(Trigger::ads_interstatial_home_view)],
              "ads_interstatial_home_view");
    EXPECT_EQ(EventManager::EventList[static_cast<std::size_t>(Trigger::user_engagement)], "user_engagement");
    for (std::size_t i = 0; i < EventManager::EventList.size(); ++i)
        for (std::size_t j = i + 1; j < EventManager::EventList.size(); ++j)
            EXPECT_NE(EventManager::EventList[i], EventManager::EventList[j]);
}

TEST_F(Events, SendGoesToBothServicesWithTheParameterAndThePrefixedNameWithItsText) {
    CloudUp();
    EventManager::Send(Trigger::stage_start, "stage_id", 3);
    EventManager::Send(Trigger::game_over);
    ASSERT_EQ(analytics->logged.size(), 2u);
    EXPECT_EQ(analytics->logged[0].name, "stage_start");
    ASSERT_TRUE(analytics->logged[0].parameter);
    EXPECT_EQ(analytics->logged[0].parameter->key, "stage_id");
    EXPECT_EQ(analytics->logged[0].parameter->value, 3);
    EXPECT_EQ(analytics->logged[1].name, "game_over");
    EXPECT_FALSE(analytics->logged[1].parameter);
    ASSERT_EQ(attribution->tracked.size(), 2u);
    EXPECT_EQ(attribution->tracked[0].name, "af_stage_start");
    EXPECT_EQ(attribution->tracked[0].values, (Values{{"stage_id", "3"}}));
    EXPECT_EQ(attribution->tracked[1].name, "af_game_over");
    EXPECT_EQ(attribution->tracked[1].values, (Values{{"", ""}}));
}

TEST_F(Events, WithoutTheCloudOnlyTheAttributionServiceHearsAndSendDefaultNeverReachesAnalytics) {
    EventManager::Send(Trigger::retire);
    EXPECT_TRUE(analytics->logged.empty());
    CloudUp();
    EventManager::SendDefault(Trigger::screen_view);
    // The retire event sent before the cloud was up does not appear after CloudUp either: it is
    // not queued for analytics.
    EXPECT_TRUE(analytics->logged.empty());
    EXPECT_EQ(Tracked(), (std::vector<std::string>{"af_retire", "af_screen_view"}));
    EXPECT_EQ(attribution->tracked[1].values, (Values{{"", ""}}));
}

TEST_F(Events, APauseAndAFocusLossAreOneTripToTheBackgroundAndTheReturnSendsOneEngagement) {
    // Focus gained without a loss before it is no return, so nothing is sent.
    world.Scene().BroadcastFocus(true);
    EXPECT_TRUE(attribution->tracked.empty());
    world.Scene().BroadcastBackground(true);
    world.Scene().BroadcastFocus(false);
    EXPECT_TRUE(events->IsBackground());
    // Two signals mark the departure and two mark the return. One of the return signals must send
    // the event and the other must send nothing.
    world.Scene().BroadcastFocus(true);
    world.Scene().BroadcastBackground(false);
    EXPECT_EQ(Tracked(), std::vector<std::string>{"af_user_engagement"});
}

TEST_F(Events, EveryRegistrationTokenSendsTheUninstallEventOnce) {
    events->SetUninstallEvent();
    events->SetUninstallEvent();  // start-up runs again: still one subscription
    EXPECT_EQ(push->ListenerCount(), 1u);
    push->SendToken("token-1");
    push->SendToken("token-2");
    world.Step();
    EXPECT_EQ(Tracked(), (std::vector<std::string>{"af_app_remove", "af_app_remove"}));
    // Destroying the manager must end the subscription, or the push service would keep a listener
    // whose owner is gone.
    engine::Destroy(events->Owner());
    world.Step();
    EXPECT_EQ(push->ListenerCount(), 0u);
}

}  // namespace
}  // namespace tovira
