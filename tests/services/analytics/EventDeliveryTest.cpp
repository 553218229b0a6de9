/*
 * Follows analytics events from Enqueue through a queue to a sink, and checks that they arrive
 * once and in order when the sink fails, refuses or is not ready, or when the process dies. An
 * event is queued before Enqueue returns, handed to the sink by dispatched work, and taken off
 * after the sink has answered. Drain carries this on for a limited time and returns true once the
 * queue is empty. Tests of a restart open a second delivery on the same folder; the others can
 * keep the queue in memory.
 */
#include "services/analytics/EventDelivery.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>

#include "engine/app/Application.h"
#include "services/analytics/FakeEventSink.h"
#include "services/analytics/FileEventSink.h"
#include "tests/services/support/TempFolder.h"
#include "tests/support/LogCapture.h"

namespace tovira::testing {
namespace {

using services::AnalyticsEvent;
using services::EventDelivery;
using services::EventQueue;

// Gives a test a fresh application with its own thread as the main one, and a temporary folder
// that the queue and the file sink can share.
struct Delivery : ::testing::Test {
    Delivery() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~Delivery() override { engine::Application::Reset(); }
    TempFolder folder{"tovira-delivery"};

    // Reads the sink's file, one JSON object a line, in the order stored. A torn line or a missing
    // uuid throws and so fails the test.
    std::vector<std::string> StoredUuids() const {
        std::vector<std::string> uuids;
        std::ifstream in(folder.Path() / services::FileEventSink::FileName);
        for (std::string line; std::getline(in, line);)
            uuids.push_back(nlohmann::json::parse(line).at("uuid").get<std::string>());
        return uuids;
    }
};

// Sends events as fast as it can, delivering between them as frames would, and reports each
// uuid down `ack` once its `Enqueue` has returned; runs until it is killed.
[[noreturn]] void Burst(const std::filesystem::path& dir, int ack) {
    // This runs in a forked child, which has just the thread that called fork. Queue and sink are
    // opened here, after the fork, so parent and child share no open queue.
    engine::Application::BindMainThread();
    EventDelivery delivery(EventQueue::Open(dir), std::make_shared<services::FileEventSink>(dir));
    // The limit ends a child that nobody kills; its normal exit then fails the parent's check for
    // a signal.
    for (int i = 0; i < 200000; ++i) {
        const AnalyticsEvent e = AnalyticsEvent::Make("burst", "analytics", "burst", {{"i", i}});
        // The report must come after this call. Sent before it, a kill between the two would make
        // an event that was never queued look lost.
        delivery.Enqueue(e);
        const std::string line = e.uuid + "\n";
        // A line is 36 + 1 = 37 bytes, below the size up to which POSIX writes to a pipe in one
        // piece. _exit skips the exit handlers and buffered output that fork copied from the
        // parent.
        if (::write(ack, line.data(), line.size()) != static_cast<ssize_t>(line.size())) ::_exit(3);
        engine::Application::RunDispatched();
    }
    ::_exit(0);
}

// For each case the parent waits for a number of reported uuids, kills the child, restarts
// delivery on the same folder, and compares the sink's file with the reports.
TEST_F(Delivery, AKillAtAnyMomentOfABurstLosesNoQueuedEventAndStoresNoneTwice) {
    // Kills after a number of sent events plus a few milliseconds, so that they fall in
    // queueing, delivering and taking events off the queue.
    struct Case {
        int afterSent;
        int extraMs;
    };
    for (const Case c : {Case{1, 0}, Case{3, 1}, Case{8, 2}, Case{15, 5}, Case{30, 3}, Case{45, 7}}) {
        const std::string label = std::to_string(c.afterSent) + "+" + std::to_string(c.extraMs);
        SCOPED_TRACE("killed after " + std::to_string(c.afterSent) + " events and " +
                     std::to_string(c.extraMs) + " ms");
        // A folder for each case, such as "8+2", keeps one case's leftovers out of the next.
        const std::filesystem::path dir = folder.Path() / label;
        std::filesystem::create_directories(dir);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            Burst(dir, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        std::string acked;
        char buffer[4096];
        // Lines are counted, not reads, since one read can bring several lines or a part of one.
        // An early end of the pipe leaves the loop and is caught by the checks below.
        while (std::count(acked.begin(), acked.end(), '\n') < c.afterSent) {
            const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            acked.append(buffer, static_cast<std::size_t>(n));
        }
        // The child goes on working during this pause, so the kill lands at a point the parent
        // does not control.
        std::this_thread::sleep_for(std::chrono::milliseconds(c.extraMs));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that left by itself, with 0 or 3, was not killed in mid-burst and would prove
        // nothing.
        EXPECT_TRUE(WIFSIGNALED(status)) << "the burst ended before the kill";
        // Reports written before the kill are still in the pipe and have to be counted, or the
        // last check would find too many stored events. The loop ends because the parent has
        // closed its own copy of the write end; with that open, read would wait forever.
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            acked.append(buffer, static_cast<std::size_t>(n));
        ::close(pipeEnds[0]);
        std::set<std::string> acknowledged;
        std::istringstream lines(acked);
        // A piece of a line is not a whole uuid, so anything but 36 characters is left out.
        for (std::string uuid; std::getline(lines, uuid);)
            if (uuid.size() == 36) acknowledged.insert(uuid);

        EXPECT_GE(acknowledged.size(), static_cast<std::size_t>(c.afterSent));
        // The next run delivers what is left.
        {
            // Opens the same folder as a new process would. The block closes queue and sink before
            // the file is read.
            EventDelivery restarted(EventQueue::Open(dir), std::make_shared<services::FileEventSink>(dir));
            ASSERT_TRUE(restarted.Drain(10.0));
            EXPECT_EQ(restarted.Queued(), 0);
        }
        std::vector<std::string> stored;
        std::ifstream in(dir / services::FileEventSink::FileName);
        for (std::string line; std::getline(in, line);)
            stored.push_back(nlohmann::json::parse(line).at("uuid").get<std::string>());
        // The set drops repeats, so 9 lines with 8 different uuids would show as sizes 8 and 9.
        const std::set<std::string> distinct(stored.begin(), stored.end());
        EXPECT_EQ(distinct.size(), stored.size()) << "an event was stored twice";
        for (const std::string& uuid : acknowledged) EXPECT_TRUE(distinct.count(uuid)) << uuid << " was lost";
        // At most the one the kill caught between its queueing and its report.
        EXPECT_LE(distinct.size(), acknowledged.size() + 1);
    }
}

TEST_F(Delivery, AFailedDeliveryKeepsTheEventsQueuedAndTheRetryDeliversThemOnceInOrder) {
    auto sink = std::make_shared<services::FakeEventSink>();
    sink->FailNext(1);
    EventDelivery delivery(EventQueue::Open(folder.Path()), sink);
    const AnalyticsEvent a = AnalyticsEvent::Make("s", "analytics", "game_over", {});
    const AnalyticsEvent b = AnalyticsEvent::Make("s", "attribution", "af_game_over", {{"", ""}});
    delivery.Enqueue(a);
    delivery.Enqueue(b);
    EXPECT_EQ(delivery.Queued(), 2) << "queued before Enqueue returns";
    // 0.2 s is shorter than the pause before the retry, so this sees just the failed attempt; the
    // 5 s below leave room for the retry.
    EXPECT_FALSE(delivery.Drain(0.2)) << "the first delivery fails";
    // A failed batch takes nothing off the queue, not even its first event.
    EXPECT_EQ(delivery.Queued(), 2);
    ASSERT_TRUE(delivery.Drain(5.0)) << "the retry after a second delivers";
    ASSERT_EQ(sink->stored.size(), 2u);
    EXPECT_EQ(sink->stored[0].uuid, a.uuid);
    EXPECT_EQ(sink->stored[1].uuid, b.uuid);
    EXPECT_EQ(sink->stored[1].params, (nlohmann::json{{"", ""}}));
}

TEST_F(Delivery, AnEventRefusedForGoodIsDroppedWithOneLineAndTheOthersGoOnInOrder) {
    // Named: the sink says which event it refuses. Whole: it refuses every batch holding the
    // event without naming it, so only halving the batches finds it.
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named" : "refused whole");
        // The fixture resets the application once for the test, but this loop runs twice, and the
        // second round must not inherit dispatched work from the first.
        engine::Application::Reset();
        engine::Application::BindMainThread();
        LogCapture log({engine::LogType::Error, engine::LogType::Warning});
        auto sink = std::make_shared<services::FakeEventSink>();
        EventDelivery delivery(EventQueue::OpenMemory(), sink);
        std::vector<AnalyticsEvent> events;
        // With seven events and the fourth refused, there are three on either side whose order can
        // be checked.
        for (int i = 0; i < 7; ++i)
            events.push_back(AnalyticsEvent::Make("s", "analytics", "stage_start", {{"i", i}}));
        sink->Refuse(events[3].uuid, "events[0]: field \"name\" is not liked", named);
        for (const AnalyticsEvent& e : events) ASSERT_TRUE(delivery.Enqueue(e));

        ASSERT_TRUE(delivery.Drain(5.0)) << "no event is left blocking those after it";
        std::vector<std::string> expected, stored;
        for (const AnalyticsEvent& e : events)
            if (e.uuid != events[3].uuid) expected.push_back(e.uuid);
        for (const AnalyticsEvent& e : sink->stored) stored.push_back(e.uuid);
        EXPECT_EQ(stored, expected);
        EXPECT_EQ(delivery.Refused(), 1);
        EXPECT_EQ(delivery.Failures(), 0) << "a refusal is an answer, not a failure to wait out";
        // Halving makes the sink refuse several batches on the way to the event, yet just the
        // final drop may be logged.
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find(events[3].uuid), std::string::npos) << log.messages[0];
        EXPECT_NE(log.messages[0].find("is not liked"), std::string::npos) << log.messages[0];
        // Without a name, the event is proved guilty when it is refused alone, so the smallest
        // batch sent must hold one event.
        if (!named) {
            EXPECT_EQ(*std::min_element(sink->sizes.begin(), sink->sizes.end()), 1u);
        }
    }
}

TEST_F(Delivery, ASinkNotReadyYetIsAQuietWaitAndGetsTheQueueOnceReady) {
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    auto sink = std::make_shared<services::FakeEventSink>();
    sink->SetReady(false);
    EventDelivery delivery(EventQueue::OpenMemory(), sink);
    const AnalyticsEvent a = AnalyticsEvent::Make("s", "analytics", "game_over", {});
    ASSERT_TRUE(delivery.Enqueue(a));
    // Waiting for the sink leaves the event queued and counts as neither a failure nor a refusal.
    EXPECT_FALSE(delivery.Drain(5.0));
    EXPECT_TRUE(delivery.IsWaitingForTheSink());
    EXPECT_EQ(delivery.Failures(), 0);
    EXPECT_EQ(delivery.Queued(), 1);
    // googletest evaluates the streamed text when the check fails, so messages[0] is not read from
    // an empty list.
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];

    // Nothing new is enqueued after this: becoming ready must be enough for the waiting event to
    // go out.
    sink->SetReady(true);
    ASSERT_TRUE(delivery.Drain(5.0));
    ASSERT_EQ(sink->stored.size(), 1u);
    EXPECT_EQ(sink->stored[0].uuid, a.uuid);
    EXPECT_FALSE(delivery.IsWaitingForTheSink());
}

TEST_F(Delivery, WhatARunLeftQueuedIsDeliveredByTheNext) {
    auto held = std::make_shared<services::FakeEventSink>();
    // The sink takes the batch but its answer is held back, as if the run ended while a delivery
    // was in flight.
    held->completions.SetHolding(true);
    const AnalyticsEvent a = AnalyticsEvent::Make("s", "analytics", "retire", {});
    {
        // The block ends the first run before the second opens the same folder. Without an answer
        // from the sink the event must stay in the queue's file.
        EventDelivery first(EventQueue::Open(folder.Path()), held);
        first.Enqueue(a);
        engine::Application::RunDispatched();  // handed over, never acknowledged
    }
    EventDelivery second(EventQueue::Open(folder.Path()),
                         std::make_shared<services::FileEventSink>(folder.Path()));
    ASSERT_TRUE(second.Drain(5.0));
    EXPECT_EQ(StoredUuids(), (std::vector<std::string>{a.uuid}));
}

TEST_F(Delivery, ADamagedQueueIsMovedAsideAndANewOneStarted) {
    {
        std::ofstream out(folder.Path() / EventQueue::FileName, std::ios::binary);
        // The file has the queue's name but not its format, so opening it must fail on the
        // content.
        out << std::string(4096, 'x');
    }
    auto queue = EventQueue::Open(folder.Path());
    // The new queue has to be on disk; falling back to memory would lose its events at exit.
    EXPECT_FALSE(queue->IsInMemory());
    EXPECT_TRUE(queue->Append(AnalyticsEvent::Make("s", "analytics", "game_over", {})));
    // Each matching name adds 1, so the check wants the damaged file kept, once, under a new name.
    int aside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        aside +=
            entry.path().filename().string().starts_with(std::string(EventQueue::FileName) + ".damaged-");
    EXPECT_EQ(aside, 1);
}

TEST(AnalyticsEventRecord, ReadsBackWhatItWritesAndRefusesARecordWithoutItsFields) {
    const AnalyticsEvent e = AnalyticsEvent::Make("s", "analytics", "stage_start", {{"stage_id", 3}});
    EXPECT_EQ(e.uuid.size(), 36u);
    // A uuid is grouped 8-4-4-4-12, so the version digit opens the third group at index 8 + 1 + 4
    // + 1 = 14.
    EXPECT_EQ(e.uuid[14], '4') << "a random (version 4) uuid";
    std::string error;
    auto back = AnalyticsEvent::FromJson(e.ToJson(), error);
    ASSERT_TRUE(back) << error;
    // Comparing the JSON covers every field that is written.
    EXPECT_EQ(back->ToJson(), e.ToJson());
    // One field is removed at a time from a complete record, so the error can be about no other,
    // and it must name that field.
    for (const char* missing : {"uuid", "session", "kind", "name", "params", "time"}) {
        nlohmann::json j = e.ToJson();
        j.erase(missing);
        EXPECT_FALSE(AnalyticsEvent::FromJson(j, error)) << missing;
        EXPECT_NE(error.find(missing), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace tovira::testing
