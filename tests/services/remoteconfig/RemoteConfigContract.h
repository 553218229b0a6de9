/*
 * Takes a service along the path of a value: SetDefaults() first, then the harness publishes,
 * Fetch() brings the values in and Activate() makes them readable. The tests stand on a typed
 * fixture that makes the calling thread the main thread, and its helpers use Await to turn calls
 * with a done callback into plain return values. Each test gets a new fixture and with it a new
 * harness.
 */
#pragma once

// The behaviour every remote configuration service promises. An implementation's test file
// defines a harness and instantiates the suite with it:
//
//   struct Harness {
//       std::shared_ptr<RemoteConfig> Make();                      // the service, nothing published
//       void Publish(const std::map<std::string, std::string>&);  // what the next fetch brings
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Local, RemoteConfigContract, LocalRemoteConfigHarness);

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/app/Application.h"
#include "services/remoteconfig/RemoteConfig.h"
#include "tests/services/support/Await.h"

namespace tovira::testing {

// The base of each test depends on Harness, so the tests reach inherited members through this->; a
// bare name would not be looked up there.
template <class Harness>
class RemoteConfigContract : public ::testing::Test {
protected:
    using Outcome = services::RemoteConfig::Outcome;

    RemoteConfigContract() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~RemoteConfigContract() override { engine::Application::Reset(); }

    static Outcome SetDefaults(services::RemoteConfig& s, const std::map<std::string, std::string>& d) {
        return Await<Outcome>([&](auto done) { s.SetDefaults(d, std::move(done)); });
    }
    static Outcome Fetch(services::RemoteConfig& s) {
        return Await<Outcome>([&](auto done) { s.Fetch(std::move(done)); });
    }

    const std::map<std::string, std::string> defaults{{"Tovira_current_version", "0.1.0"},
                                                      {"Tovira_require_force_update", "false"},
                                                      {"Tovira_store_url_android", ""}};
    // Built before the constructor body runs, so a harness must not count on that body having
    // bound the main thread while it is being constructed.
    Harness harness;
};

TYPED_TEST_SUITE_P(RemoteConfigContract);

TYPED_TEST_P(RemoteConfigContract, IsAvailableAndServesItsDefaultsUntilAFetch) {
    auto service = this->harness.Make();
    EXPECT_TRUE(Await<bool>([&](auto done) { service->CheckDependencies(std::move(done)); }));
    EXPECT_TRUE(this->SetDefaults(*service, this->defaults).Ok());
    EXPECT_EQ(service->GetString("Tovira_current_version"), "0.1.0");
    EXPECT_FALSE(service->GetBool("Tovira_require_force_update"));
    // An unknown key is no error: it reads as an empty string or as false.
    EXPECT_EQ(service->GetString("no_such_key"), "");
    EXPECT_FALSE(service->GetBool("no_such_key"));
}

TYPED_TEST_P(RemoteConfigContract, FetchedValuesAreReadOnlyOnceActivated) {
    auto service = this->harness.Make();
    this->SetDefaults(*service, this->defaults);
    // Tovira_store_url_android is left out, so the service has to lay the published values over
    // the defaults and not swap one set for the other.
    this->harness.Publish({{"Tovira_current_version", "9.0"}, {"Tovira_require_force_update", "true"}});
    const auto outcome = this->Fetch(*service);
    ASSERT_TRUE(outcome.Ok());
    EXPECT_EQ(service->LastFetchStatus(), services::RemoteConfig::FetchStatus::Success);
    EXPECT_EQ(service->GetString("Tovira_current_version"), "0.1.0") << "not before activation";
    service->Activate();
    EXPECT_EQ(service->GetString("Tovira_current_version"), "9.0");
    EXPECT_TRUE(service->GetBool("Tovira_require_force_update"));
    EXPECT_EQ(service->GetString("Tovira_store_url_android"), "") << "a key not published keeps its default";
}

TYPED_TEST_P(RemoteConfigContract, AFetchOfNothingPublishedLeavesTheDefaults) {
    auto service = this->harness.Make();
    this->SetDefaults(*service, this->defaults);
    // A fetch that finds nothing still counts as a success.
    ASSERT_TRUE(this->Fetch(*service).Ok());
    service->Activate();
    EXPECT_EQ(service->GetString("Tovira_current_version"), "0.1.0");
}

// GoogleTest wants each TYPED_TEST_P of the suite named here, so a new test has to be added to
// this list as well.
REGISTER_TYPED_TEST_SUITE_P(RemoteConfigContract, IsAvailableAndServesItsDefaultsUntilAFetch,
                            FetchedValuesAreReadOnlyOnceActivated, AFetchOfNothingPublishedLeavesTheDefaults);

}  // namespace tovira::testing
