/*
 * Runs the remote configuration contract over a JSON file in a temporary folder, then gives the
 * same service files it cannot use. Such a file is not a failed fetch: the outcome is still Ok,
 * one log message tells of it, and the defaults stay readable after activation.
 */
#include "services/remoteconfig/LocalRemoteConfig.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "tests/services/remoteconfig/RemoteConfigContract.h"
#include "tests/services/support/TempFolder.h"
#include "tests/support/LogCapture.h"

namespace tovira::testing {
namespace {

// A tester publishes by writing the file in the data folder.
struct LocalRemoteConfigHarness {
    TempFolder folder{"tovira-remote-config"};
    std::filesystem::path File() const { return folder.Path() / services::LocalRemoteConfig::FileName; }
    std::shared_ptr<services::RemoteConfig> Make() {
        return std::make_shared<services::LocalRemoteConfig>(File());
    }
    void Publish(const std::map<std::string, std::string>& values) {
        nlohmann::json doc = nlohmann::json::object();
        for (const auto& [k, v] : values) {
            // The words true and false go out as JSON booleans and all other text as JSON strings,
            // so "true" becomes a bare true while "9.0" keeps its quotes.
            if (v == "true" || v == "false")
                doc[k] = v == "true";
            else
                doc[k] = v;
        }
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before a fetch can read it. Each call overwrites what the one before wrote.
        std::ofstream(File()) << doc.dump();
    }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Local, RemoteConfigContract, LocalRemoteConfigHarness);

namespace {

struct DamagedFile {
    // Ends up in the test's name through the generator passed with the values, so it must be
    // unique and made of letters and digits.
    const char* name;
    std::string text;
    // A piece of text that the log message has to contain.
    const char* error;
};

class LocalRemoteConfigFile : public ::testing::TestWithParam<DamagedFile> {};

TEST_P(LocalRemoteConfigFile, ThatCannotBeReadIsOneErrorAndTheDefaultsStay) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    LocalRemoteConfigHarness h;
    std::ofstream(h.File()) << GetParam().text;
    auto service = h.Make();
    Await<services::RemoteConfig::Outcome>([&](auto done) {
        service->SetDefaults({{"Tovira_current_version", "0.1.0"}}, std::move(done));
    });
    // Capturing starts after SetDefaults(), so the single message expected below comes from the
    // fetch or the activation.
    LogCapture log;
    const auto outcome =
        Await<services::RemoteConfig::Outcome>([&](auto done) { service->Fetch(std::move(done)); });
    EXPECT_TRUE(outcome.Ok());
    service->Activate();
    EXPECT_EQ(service->GetString("Tovira_current_version"), "0.1.0");
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(GetParam().error), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find("remote-config.json"), std::string::npos);
    engine::Application::Reset();
}

INSTANTIATE_TEST_SUITE_P(
    Files, LocalRemoteConfigFile,
    ::testing::Values(DamagedFile{"NotJson", "{\"Tovira_current_version\": ", "parse"},
                      DamagedFile{"NotAnObject", "[1, 2]", "must be an object"},
                      DamagedFile{"ANumber", "{\"Tovira_current_version\": 9}", "/Tovira_current_version"},
                      DamagedFile{"TooLong",
                                  "{\"Tovira_store_url_android\": \"" + std::string(3000, 'x') + "\"}",
                                  "longer than"}),
    [](const auto& instance) { return std::string(instance.param.name); });

}  // namespace
}  // namespace tovira::testing
