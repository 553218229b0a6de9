/*
 * Runs the shared sink contract over a sink that appends one JSON object per line to a file in a
 * temporary folder, then adds tests for a half-written line and for the sink's destruction. A
 * restart is a second sink on the same folder, so it can recognise old events only from what the
 * folder holds. The extra tests parse the file line by line, so a torn line throws and fails them.
 */
#include <sys/stat.h>

#include <fstream>

#include "services/analytics/FileEventSink.h"
#include "tests/services/analytics/EventSinkContract.h"
#include "tests/services/support/TempFolder.h"

namespace tovira::testing {
namespace {

struct FileSinkHarness {
    TempFolder folder{"tovira-sink"};
    std::shared_ptr<services::EventSink> Make() {
        return std::make_shared<services::FileEventSink>(folder.Path());
    }
    std::shared_ptr<services::EventSink> Restart() { return Make(); }
    std::vector<std::string> StoredUuids() {
        std::vector<std::string> uuids;
        std::ifstream in(folder.Path() / services::FileEventSink::FileName);
        for (std::string line; std::getline(in, line);)
            uuids.push_back(nlohmann::json::parse(line)["uuid"].get<std::string>());
        return uuids;
    }
    void Break() {
        // A folder in place of the file: it can never be opened for appending.
        std::filesystem::create_directories(folder.Path() / services::FileEventSink::FileName);
    }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(File, EventSinkContract, FileSinkHarness);

TEST(FileEventSink, ALineCutOffByAKillIsRemovedAndItsEventStoredWholeWhenSentAgain) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    TempFolder folder{"tovira-sink"};
    const auto kept = SinkEvent("stage_start"), cut = SinkEvent("game_over");
    {
        // The state a kill in mid-append leaves: one whole line with its newline, then the first
        // half of the second event with none. The scope closes the stream, so both are on disk
        // before the sink opens the file.
        std::ofstream out(folder.Path() / services::FileEventSink::FileName, std::ios::binary);
        const std::string whole = cut.ToJson().dump();
        out << kept.ToJson().dump() << "\n" << whole.substr(0, whole.size() / 2);
    }
    services::FileEventSink sink(folder.Path());
    auto result = Await<services::EventSink::Result>([&](auto done) {
        // The first event is already stored whole and must not appear twice; the second must be
        // written anew, on a line of its own.
        sink.Deliver({kept, cut}, std::move(done));
    });
    ASSERT_TRUE(result.succeeded) << result.error;
    std::ifstream in(folder.Path() / services::FileEventSink::FileName);
    std::vector<std::string> uuids;
    for (std::string line; std::getline(in, line);)
        uuids.push_back(nlohmann::json::parse(line).at("uuid").get<std::string>());
    EXPECT_EQ(uuids, (std::vector<std::string>{kept.uuid, cut.uuid}));
    engine::Application::Reset();
}

TEST(FileEventSink, BatchesHandedOverBeforeItIsDestroyedAreAllStoredInOrderAndAcknowledged) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    TempFolder folder{"tovira-sink"};
    const std::vector<services::AnalyticsEvent> events = {SinkEvent("stage_start"), SinkEvent("start_boss"),
                                                          SinkEvent("game_over")};
    std::vector<services::EventSink::Result> results;
    {
        services::FileEventSink sink(folder.Path());
        for (const auto& e : events)
            sink.Deliver({e}, [&](services::EventSink::Result r) { results.push_back(r); });
        EXPECT_TRUE(results.empty()) << "never acknowledged inside Deliver";
    }
    // The acknowledgements wait for the main thread and run here, after the sink is gone. They
    // write to the results by reference, so that vector has to be declared outside the sink's
    // scope.
    engine::Application::RunDispatched();
    ASSERT_EQ(results.size(), events.size());
    for (const auto& r : results) EXPECT_TRUE(r.succeeded) << r.error;
    std::ifstream in(folder.Path() / services::FileEventSink::FileName);
    std::vector<std::string> uuids;
    for (std::string line; std::getline(in, line);)
        uuids.push_back(nlohmann::json::parse(line).at("uuid").get<std::string>());
    EXPECT_EQ(uuids, (std::vector<std::string>{events[0].uuid, events[1].uuid, events[2].uuid}));
    engine::Application::Reset();
}

}  // namespace tovira::testing
