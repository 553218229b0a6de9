/*
 * Fetches configuration over HTTP from a loopback server whose store the tests fill directly. A
 * value passes three stages: SetConfig() puts it on the server, Fetch() brings it over, and
 * Activate() makes it readable. The second test stops the server between two fetches.
 */
#include "services/http/HttpRemoteConfig.h"

#include "tests/services/support/Await.h"
#include "tests/services/support/LoopbackServer.h"

namespace tovira::testing {
namespace {

using Outcome = services::RemoteConfig::Outcome;

class HttpRemoteConfigTest : public ::testing::Test {
protected:
    HttpRemoteConfigTest() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~HttpRemoteConfigTest() override { engine::Application::Reset(); }

    Outcome Fetch() {
        return Await<Outcome>([&](auto done) { config.Fetch(std::move(done)); });
    }

    // Declared before config, whose initializer needs server.Url(); in the other order it would
    // call into a server not yet built.
    LoopbackServer<server::test::StoreKind::Sqlite> server;
    services::HttpRemoteConfig config{
        std::make_shared<services::HttpSession>(server.Url(), store::DocumentStore::OpenMemory())};
};

TEST_F(HttpRemoteConfigTest, AFetchBringsTheServersValuesOnceActivated) {
    Await<Outcome>([&](auto done) {
        config.SetDefaults({{"Tovira_current_version", "9.9.9"}, {"Tovira_reward_ad_off", "false"}},
                           std::move(done));
    });
    server.GetStore().SetConfig("Tovira_reward_ad_off", "true", 1);
    server.GetStore().SetConfig("Tovira_store_url_android", "https://example.org/t", 1);

    EXPECT_TRUE(Fetch().Ok());
    EXPECT_EQ(config.LastFetchStatus(), services::RemoteConfig::FetchStatus::Success);
    EXPECT_FALSE(config.GetBool("Tovira_reward_ad_off")) << "the defaults hold until activation";
    config.Activate();
    EXPECT_TRUE(config.GetBool("Tovira_reward_ad_off"));
    EXPECT_EQ(config.GetString("Tovira_store_url_android"), "https://example.org/t");
    // The test publishes no version, so it asks only that some value is readable.
    EXPECT_FALSE(config.GetString("Tovira_current_version").empty());
}

TEST_F(HttpRemoteConfigTest, AFetchWithoutTheServerFailsAndKeepsTheValues) {
    server.GetStore().SetConfig("Tovira_reward_ad_off", "true", 1);
    ASSERT_TRUE(Fetch().Ok());
    config.Activate();
    server.Stop();
    const auto failed = Fetch();
    EXPECT_TRUE(failed.isFaulted);
    EXPECT_EQ(config.LastFetchStatus(), services::RemoteConfig::FetchStatus::Failure);
    // No defaults were set in this test, so a true value must stem from the first fetch;
    // activating after the failed one must not drop it.
    config.Activate();
    EXPECT_TRUE(config.GetBool("Tovira_reward_ad_off"));
}

}  // namespace
}  // namespace tovira::testing
