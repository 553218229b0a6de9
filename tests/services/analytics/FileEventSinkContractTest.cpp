/*
 * Runs the shared sink contract over a sink that writes to a file, then tests what can go wrong
 * with the file itself: a half-written line, a full disk, a link, a block of zeros, and a sink
 * destroyed with batches just handed over. The tests written here reset the application and bind
 * the main thread before making a sink, since results come back through the application's dispatch
 * queue. They then read the file from disk and judge the sink by what is there, mostly by the
 * order and number of the uuids.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>

#include "services/analytics/FileEventSink.h"
#include "tests/services/analytics/EventSinkContract.h"
#include "tests/services/support/TempFolder.h"
#include "tests/support/LogCapture.h"

namespace tovira::testing {
namespace {

// Declares no keepsOrder, so the contract compares the stored uuids in file order. The folder
// belongs to the harness, which is new for each test; Make therefore starts on fresh storage, and
// Restart finds whatever the earlier sink left there.
struct FileSinkHarness {
    TempFolder folder{"tovira-sink"};
    std::shared_ptr<services::EventSink> Make() {
        return std::make_shared<services::FileEventSink>(folder.Path());
    }
    std::shared_ptr<services::EventSink> Restart() { return Make(); }
    // A line that is not whole JSON makes parse throw, which fails the test, so leftovers of a cut
    // write cannot pass unseen. A file that does not exist gives an empty list.
    std::vector<std::string> StoredUuids() {
        std::vector<std::string> uuids;
        std::ifstream in(folder.Path() / services::FileEventSink::FileName);
        for (std::string line; std::getline(in, line);)
            uuids.push_back(nlohmann::json::parse(line)["uuid"].get<std::string>());
        return uuids;
    }
    // Works only while no file has this name yet, so it has to come before the first successful
    // delivery.
    void Break() {
        // A folder in place of the file: it can never be opened for appending.
        std::filesystem::create_directories(folder.Path() / services::FileEventSink::FileName);
    }
};

// getline also returns a last line that has no newline, so half a line left at the end of the file
// counts as one.
std::vector<std::string> LinesOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(File, EventSinkContract, FileSinkHarness);

TEST(FileEventSink, ALineCutOffByAKillIsRemovedAndItsEventStoredWholeWhenSentAgain) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    TempFolder folder{"tovira-sink"};
    const auto kept = SinkEvent("stage_start"), cut = SinkEvent("game_over");
    {
        std::ofstream out(folder.Path() / services::FileEventSink::FileName, std::ios::binary);
        const std::string whole = cut.ToJson().dump();
        // The first event is a finished line; the second stops half way and has no newline, as a
        // killed write would leave it. The stream closes with this block, so the sink finds these
        // bytes on disk.
        out << kept.ToJson().dump() << "\n" << whole.substr(0, whole.size() / 2);
    }
    services::FileEventSink sink(folder.Path());
    auto result = Await<services::EventSink::Result>([&](auto done) {
        sink.Deliver({kept, cut}, std::move(done));
    });
    ASSERT_TRUE(result.succeeded) << result.error;
    std::ifstream in(folder.Path() / services::FileEventSink::FileName);
    std::vector<std::string> uuids;
    for (std::string line; std::getline(in, line);)
        uuids.push_back(nlohmann::json::parse(line).at("uuid").get<std::string>());
    // Two uuids prove both halves of the promise: the event already in the file was not added
    // again, and the cut one was written anew in full.
    EXPECT_EQ(uuids, (std::vector<std::string>{kept.uuid, cut.uuid}));
    engine::Application::Reset();
}

TEST(FileEventSink, BatchesHandedOverBeforeItIsDestroyedAreAllStoredInOrderAndAcknowledged) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    TempFolder folder{"tovira-sink"};
    const std::vector<services::AnalyticsEvent> events = {SinkEvent("stage_start"), SinkEvent("start_boss"),
                                                          SinkEvent("game_over")};
    // Declared outside the block because the callbacks hold it by reference and run after the sink
    // is gone.
    std::vector<services::EventSink::Result> results;
    {
        services::FileEventSink sink(folder.Path());
        for (const auto& e : events)
            sink.Deliver({e}, [&](services::EventSink::Result r) { results.push_back(r); });
        EXPECT_TRUE(results.empty()) << "never acknowledged inside Deliver";
    }
    // A single call with no waiting: the answers to all three batches must already be queued when
    // the sink's destructor returns.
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

TEST(FileEventSink, ABatchCutShortByAFullDiskLeavesNoPartOfItAndIsStoredOnceWhenSentAgain) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    TempFolder folder{"tovira-sink"};
    const auto path = folder.Path() / services::FileEventSink::FileName;
    const auto first = SinkEvent("stage_start");
    std::vector<services::AnalyticsEvent> batch;
    for (int i = 0; i < 12; ++i) batch.push_back(SinkEvent("get_coin"));
    services::FileEventSink sink(folder.Path());
    auto deliver = [&](std::vector<services::AnalyticsEvent> events) {
        return Await<services::EventSink::Result>(
            [&](auto done) { sink.Deliver(std::move(events), std::move(done)); });
    };
    // Puts one good line in the file, which must survive the failure below, and makes sure the
    // file exists when its size is read for the limit.
    ASSERT_TRUE(deliver({first}).succeeded);
    // A file size limit stands in for the full disk: the write stops part way through the batch.
    rlimit before{};
    getrlimit(RLIMIT_FSIZE, &before);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the sink can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Leaves room for one and a half events. With 200-byte events the room is 300 bytes: the first
    // line takes 201 with its newline, and the second is cut after 99. Only the soft limit is
    // lowered, so it can be raised again without privileges.
    small.rlim_cur = std::filesystem::file_size(path) + batch.front().ToJson().dump().size() * 3 / 2;
    setrlimit(RLIMIT_FSIZE, &small);
    const auto failed = deliver(batch);
    // The limit and the signal handling belong to the whole process, so both are put back before
    // any check can fail or write output.
    setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(failed.succeeded);
    EXPECT_EQ(LinesOf(path).size(), 1u) << "the cut batch was left in the file";

    // The same sink gets the batch again. Its first event had room to reach the file before the
    // cut, yet it must not be remembered as stored, or it would be skipped here and missing from
    // the expected thirteen uuids.
    ASSERT_TRUE(deliver(batch).succeeded);
    std::vector<std::string> uuids;
    for (const std::string& line : LinesOf(path)) {
        const auto json = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(json.is_object()) << line;
        uuids.push_back(json.at("uuid").get<std::string>());
    }
    std::vector<std::string> expected{first.uuid};
    for (const auto& e : batch) expected.push_back(e.uuid);
    EXPECT_EQ(uuids, expected);
    engine::Application::Reset();
}

TEST(FileEventSink, AFileItMayNotUseIsRefusedWithoutTouchingIt) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    TempFolder folder{"tovira-sink"}, outside{"tovira-outside"};
    const auto path = folder.Path() / services::FileEventSink::FileName;
    // Ends without a newline, just like a line cut off by a kill, so a sink that followed the link
    // and repaired the file would change it.
    const std::string precious = "{\"someone else's\": \"file\"}\nhalf a line";
    { std::ofstream(outside.Path() / "elsewhere.txt", std::ios::binary) << precious; }
    std::filesystem::create_symlink(outside.Path() / "elsewhere.txt", path);
    {
        LogCapture catcher;
        services::FileEventSink sink(folder.Path());
        const auto result = Await<services::EventSink::Result>(
            [&](auto done) { sink.Deliver({SinkEvent("stage_start")}, std::move(done)); });
        EXPECT_FALSE(result.succeeded);
        EXPECT_NE(result.error.find("link out of the data folder"), std::string::npos) << result.error;
    }
    std::ifstream in(outside.Path() / "elsewhere.txt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), precious);
    engine::Application::Reset();
}

TEST(FileEventSink, AFileOfZerosIsMovedAsideNotTakenForACutOffLine) {
    engine::Application::Reset();
    engine::Application::BindMainThread();
    TempFolder folder{"tovira-sink"};
    const auto path = folder.Path() / services::FileEventSink::FileName;
    // Zeros hold no newline, so by that sign alone the whole file would look like one unfinished
    // line.
    std::ofstream(path, std::ios::binary) << std::string(4096, '\0');
    // Made before the sink, so that a message logged as early as its construction is caught too.
    LogCapture catcher;
    {
        services::FileEventSink sink(folder.Path());
        const auto event = SinkEvent("stage_start");
        ASSERT_TRUE(Await<services::EventSink::Result>([&](auto done) {
                        sink.Deliver({event}, std::move(done));
                    }).succeeded);
        EXPECT_EQ(LinesOf(path).size(), 1u);
    }
    ASSERT_FALSE(catcher.messages.empty());
    EXPECT_NE(catcher.messages[0].find("NUL bytes"), std::string::npos) << catcher.messages[0];
    EXPECT_EQ(catcher.messages[0].find("cut-off"), std::string::npos) << catcher.messages[0];
    int aside = 0;
    // Each comparison adds 0 or 1. Exactly one match shows that the damaged file was kept under a
    // new name and not just emptied.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        aside += entry.path().filename().string().starts_with("analytics.jsonl.damaged-");
    EXPECT_EQ(aside, 1);
    engine::Application::Reset();
}

}  // namespace tovira::testing
