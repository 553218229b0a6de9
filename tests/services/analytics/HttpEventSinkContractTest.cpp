// The server's sink over a real tovira-server on loopback: the contract, a burst that arrives
// once, a server that is away and comes back, and servers whose answers are no
// acknowledgement.
#include <httplib.h>

#include <set>
#include <thread>

#include "services/analytics/EventDelivery.h"
#include "services/http/HttpEventSink.h"
#include "services/http/HttpSignIn.h"
#include "tests/services/analytics/EventSinkContract.h"
#include "tests/services/support/LoopbackServer.h"
#include "tests/support/LogCapture.h"

namespace tovira::testing {
namespace {

// A signed-in game (its saved data and session) on one server.
template <server::test::StoreKind Kind>
struct HttpSinkHarness {
    static constexpr bool keepsOrder = false;  // the server lists a batch by uuid

    LoopbackServer<Kind> server;
    // Held by the harness and not by the session, so a sink made by Restart opens its session over
    // the same saved data.
    std::shared_ptr<store::DocumentStore> savedData = store::DocumentStore::OpenMemory();

    std::shared_ptr<services::EventSink> Make() {
        auto session = std::make_shared<services::HttpSession>(server.Url(), savedData);
        // Only a session without a token signs in. If the saved data already gives one, a
        // restarted sink goes on with it and sends no second sign-in.
        if (session->Token().empty()) {
            services::HttpSignIn signIn(session);
            auto signedIn = Await<services::SignIn::Result>(
                [&](auto done) { signIn.SignInAnonymously(std::move(done)); });
            // An EXPECT, because an ASSERT returns without a value and does not compile in a
            // function that returns a sink.
            EXPECT_TRUE(signedIn.succeeded) << signedIn.error;
        }
        return std::make_shared<services::HttpEventSink>(session);
    }
    std::shared_ptr<services::EventSink> Restart() { return Make(); }
    std::vector<std::string> StoredUuids() {
        std::vector<std::string> uuids;
        // Reads the store directly and not over HTTP, so the check does not depend on the path
        // that is being tested.
        server.GetStore().ExportEvents(0,
                                       [&](const server::StoredEvent& e) { uuids.push_back(e.event.uuid); });
        return uuids;
    }
    void Break() { server.Stop(); }
};

using HttpSinkOnSqlite = HttpSinkHarness<server::test::StoreKind::Sqlite>;
using HttpSinkOnPostgres = HttpSinkHarness<server::test::StoreKind::Postgres>;

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(HttpSqlite, EventSinkContract, HttpSinkOnSqlite);
INSTANTIATE_TYPED_TEST_SUITE_P(HttpPostgres, EventSinkContract, HttpSinkOnPostgres);

namespace {

using services::AnalyticsEvent;
using services::EventDelivery;
using services::EventQueue;

// Even indexes are made with "analytics" and odd ones with "attribution", so a batch of two or
// more mixes both. The stage_id is the index, which tells the events apart when a test fails.
std::vector<AnalyticsEvent> Burst(int count) {
    std::vector<AnalyticsEvent> events;
    for (int i = 0; i < count; ++i)
        events.push_back(AnalyticsEvent::Make("session-1", i % 2 ? "attribution" : "analytics", "stage_start",
                                              {{"stage_id", i}}));
    return events;
}

// A multiset keeps repeats: an event stored twice makes the comparison fail, where a set would
// hide it.
std::multiset<std::string> UuidsOf(const std::vector<AnalyticsEvent>& events) {
    std::multiset<std::string> uuids;
    for (const AnalyticsEvent& e : events) uuids.insert(e.uuid);
    return uuids;
}

// The harness is a member, so its server and saved data exist before the constructor's body binds
// the main thread. The sign-in waits for a callback and therefore belongs in Make, which the tests
// call after the binding.
class HttpEventSinkOnServer : public ::testing::Test {
protected:
    HttpEventSinkOnServer() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~HttpEventSinkOnServer() override { engine::Application::Reset(); }

    std::multiset<std::string> Stored() {
        const auto uuids = harness.StoredUuids();
        return {uuids.begin(), uuids.end()};
    }

    HttpSinkOnSqlite harness;
};

TEST_F(HttpEventSinkOnServer, ABurstThroughTheQueueArrivesExactlyOnce) {
    const auto events = Burst(1200);
    EventDelivery delivery(EventQueue::OpenMemory(), harness.Make());
    for (const AnalyticsEvent& e : events) ASSERT_TRUE(delivery.Enqueue(e));
    // Drain has to report success before the store is read: until then events may still be waiting
    // in the queue, and the comparison would fail for lack of time.
    ASSERT_TRUE(delivery.Drain(10.0));
    EXPECT_EQ(delivery.Queued(), 0);
    EXPECT_EQ(Stored(), UuidsOf(events));
}

TEST_F(HttpEventSinkOnServer, ABatchLargerThanTheServerTakesGoesInPartsAndOnceWhenSentAgain) {
    // More than two of the server's largest batches, which it refuses whole.
    const auto events = Burst(2 * static_cast<int>(services::HttpEventSink::MaxPost) + 7);
    auto sink = harness.Make();
    // The second round sends the same events with the same uuids. The server must recognise them
    // all, and the sink must still take the answers as an acknowledgement although nothing new is
    // stored.
    for (int time = 0; time < 2; ++time) {
        auto result =
            Await<services::EventSink::Result>([&](auto done) { sink->Deliver(events, std::move(done)); });
        ASSERT_TRUE(result.succeeded) << result.error;
    }
    EXPECT_EQ(Stored(), UuidsOf(events));
}

TEST_F(HttpEventSinkOnServer, EventsQueuedWhileTheServerIsDownArriveOnceWhenItComesBack) {
    const auto events = Burst(30);
    EventDelivery delivery(EventQueue::OpenMemory(), harness.Make());  // signed in while it was up
    harness.server.Stop();
    for (const AnalyticsEvent& e : events) ASSERT_TRUE(delivery.Enqueue(e));
    EXPECT_FALSE(delivery.Drain(5.0));
    // One failed attempt is counted, not one for each of the 30 events, and none of them leaves
    // the queue.
    EXPECT_EQ(delivery.Failures(), 1);
    EXPECT_EQ(delivery.Queued(), 30);

    // The session still holds the url it was given at the start, so the server has to come back at
    // that same address for the retry to reach it.
    harness.server.Start();
    ASSERT_TRUE(delivery.Drain(5.0)) << "the retry after the back-off delivers";
    EXPECT_EQ(delivery.Queued(), 0);
    EXPECT_EQ(Stored(), UuidsOf(events));
}

TEST_F(HttpEventSinkOnServer, BeforeTheSignInTheEventsWaitQuietlyAndGoOnceItHasATokenLater) {
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    auto session =
        std::make_shared<services::HttpSession>(harness.server.Url(), store::DocumentStore::OpenMemory());
    // This sink shares its session with the sign-in made further down. The token that the sign-in
    // obtains therefore reaches a sink and a queue that were built without one.
    EventDelivery delivery(EventQueue::OpenMemory(), std::make_shared<services::HttpEventSink>(session));
    const auto events = Burst(3);
    for (const AnalyticsEvent& e : events) ASSERT_TRUE(delivery.Enqueue(e));
    EXPECT_FALSE(delivery.Drain(5.0));
    EXPECT_EQ(delivery.Queued(), 3);
    EXPECT_TRUE(Stored().empty());
    // The text after << is evaluated only when the check fails, so messages[0] is not touched
    // while the list is empty.
    EXPECT_TRUE(log.messages.empty()) << "no token yet is no fault: " << log.messages[0];

    services::HttpSignIn signIn(session);
    ASSERT_TRUE(Await<services::SignIn::Result>([&](auto done) {
                    signIn.SignInAnonymously(std::move(done));
                }).succeeded);
    ASSERT_TRUE(delivery.Drain(5.0)) << "what waited for the sign-in goes once it is there";
    EXPECT_EQ(Stored(), UuidsOf(events));
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
}

// The server refuses a batch holding a bad event whole, naming it: that event is dropped with
// the server's reason, and every other goes, also those queued after it.
TEST_F(HttpEventSinkOnServer, AnEventTheServerRefusesIsDroppedWithItsReasonAndTheOthersArrive) {
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    auto events = Burst(8);
    events[2].params = {{"ratio", 0.5}};  // the server takes text and integers only
    events[5].name = "stage start";       // and names of letters, digits and '_'
    EventDelivery delivery(EventQueue::OpenMemory(), harness.Make());
    for (const AnalyticsEvent& e : events) ASSERT_TRUE(delivery.Enqueue(e));
    // A dropped event counts as dealt with: Drain succeeds and the queue is empty although two of
    // the eight events were never stored.
    ASSERT_TRUE(delivery.Drain(5.0));
    EXPECT_EQ(delivery.Queued(), 0);
    auto expected = UuidsOf(events);
    expected.erase(events[2].uuid);
    expected.erase(events[5].uuid);
    EXPECT_EQ(Stored(), expected);
    // One message for each dropped event and no other warning. They come in queue order, so the
    // first names event 2 and the second event 5; each must hold the uuid and the field that the
    // server objected to.
    ASSERT_EQ(log.messages.size(), 2u);
    EXPECT_NE(log.messages[0].find(events[2].uuid), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find("\"params\" value of \"ratio\""), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[1].find(events[5].uuid), std::string::npos) << log.messages[1];
    EXPECT_NE(log.messages[1].find("field \"name\""), std::string::npos) << log.messages[1];
}

// A server that takes smaller posts than a batch makes (413, naming no event): the batches are
// halved until they pass, and an event larger than the server takes on its own is dropped.
TEST_F(HttpEventSinkOnServer, APostRefusedWholeIsSplitAndAnEventTooLargeAloneIsDropped) {
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    // A second server beside the fixture's own, with a limit of 2000. It needs its own session and
    // sign-in, as the harness signs in only to its own server.
    LoopbackServer<server::test::StoreKind::Sqlite> small(2000);
    auto session = std::make_shared<services::HttpSession>(small.Url(), store::DocumentStore::OpenMemory());
    services::HttpSignIn signIn(session);
    ASSERT_TRUE(Await<services::SignIn::Result>([&](auto done) {
                    signIn.SignInAnonymously(std::move(done));
                }).succeeded);
    // Twelve events of about 400 bytes make about 4800, over the limit. Six still make about 2400,
    // while three make about 1200 and pass, so halving has to go on for more than one step.
    auto events = Burst(12);
    for (AnalyticsEvent& e : events) e.params["note"] = std::string(250, 'n');  // about 400 bytes each
    // Adds twelve values of 250 characters to event 7, 3000 in all, so it is over the limit even
    // when it is sent alone.
    for (int i = 0; i < 12; ++i) events[7].params["k" + std::to_string(i)] = std::string(250, 'k');
    EventDelivery delivery(EventQueue::OpenMemory(), std::make_shared<services::HttpEventSink>(session));
    for (const AnalyticsEvent& e : events) ASSERT_TRUE(delivery.Enqueue(e));
    ASSERT_TRUE(delivery.Drain(10.0));
    std::multiset<std::string> stored, expected = UuidsOf(events);
    // Stored() reads the harness's server, so the uuids are collected here from the small server's
    // store.
    small.GetStore().ExportEvents(0, [&](const server::StoredEvent& e) { stored.insert(e.event.uuid); });
    expected.erase(events[7].uuid);
    EXPECT_EQ(stored, expected);
    // Only the dropped event is logged. The refusals that merely lead to a split must stay silent,
    // or this count would be higher.
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_NE(log.messages[0].find(events[7].uuid), std::string::npos) << log.messages[0];
    EXPECT_NE(log.messages[0].find("413"), std::string::npos) << log.messages[0];
}

// A server whose answer is no acknowledgement: the sink fails with a reason, the events stay
// queued.
struct Answer {
    // Becomes the test's name through the generator at the end, so it has to be unique and made of
    // letters and digits.
    const char* what;
    int status;
    const char* body;
};

// Runs a plain HTTP server that gives every POST the same answer, taken from the test's parameter.
// A sign-in would get that answer too, so the session is built from saved data that already holds
// a token.
class HttpEventSinkAnswers : public ::testing::TestWithParam<Answer> {
protected:
    HttpEventSinkAnswers() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
        // Runs on the server's thread. GetParam is static, so the lambda needs no capture.
        http_.Post(".*", [](const httplib::Request&, httplib::Response& res) {
            res.status = GetParam().status;
            res.set_content(GetParam().body, "application/json");
        });
        // The port is bound before the thread starts, so the url is known here. The loop below
        // then waits until the server runs, so that no request and no stop() can come too early.
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string url = "http://127.0.0.1:" + std::to_string(port_);
        // The "server" field holds the same url that the session is opened with below, so the
        // stored token belongs to this server.
        savedData_->Replace(
            services::HttpSession::SessionCollection,
            {services::HttpSession::SessionId,
             {{"server", url}, {"userId", std::string(32, 'a')}, {"token", std::string(43, 'A')}}});
        session_ = std::make_shared<services::HttpSession>(url, savedData_);
    }
    ~HttpEventSinkAnswers() override {
        // The sink and the queue are locals of the test and already gone, so this is the last
        // owner and the reset really destroys the session.
        session_.reset();  // closes the client's connection, which the server would wait out
        http_.stop();
        // The join follows stop(), which makes the listening call return. A std::thread destroyed
        // while still joinable would end the whole program.
        thread_.join();
        engine::Application::Reset();
    }

    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::shared_ptr<store::DocumentStore> savedData_ = store::DocumentStore::OpenMemory();
    std::shared_ptr<services::HttpSession> session_;
};

TEST_P(HttpEventSinkAnswers, IsAFailureThatKeepsTheEventsQueued) {
    // The answer is tried twice: first on the sink alone, for the failure and its reason, then
    // through a queue, to show that the failure removes nothing.
    auto sink = std::make_shared<services::HttpEventSink>(session_);
    auto result =
        Await<services::EventSink::Result>([&](auto done) { sink->Deliver(Burst(3), std::move(done)); });
    EXPECT_FALSE(result.succeeded);
    EXPECT_FALSE(result.error.empty());

    EventDelivery delivery(EventQueue::OpenMemory(), sink);
    for (const AnalyticsEvent& e : Burst(3)) ASSERT_TRUE(delivery.Enqueue(e));
    EXPECT_FALSE(delivery.Drain(5.0));
    EXPECT_EQ(delivery.Queued(), 3);
}

// Each delivery sends 3 events, and the counts in the answers are measured against that.
// "FewerCounted" acknowledges 2 of 3, which leaves one unaccounted for, so the whole batch stays.
// A status of 200 is not enough on its own: the body must be an object whose "received" is a
// number that covers the batch.
INSTANTIATE_TEST_SUITE_P(
    NotAnAcknowledgement, HttpEventSinkAnswers,
    ::testing::Values(Answer{"ServerError", 500, R"({"error": "the store is not answering"})"},
                      Answer{"Unavailable", 503, ""}, Answer{"RateLimited", 429, R"({"error": "slow down"})"},
                      Answer{"Unauthorised", 401, R"({"error": "unknown token"})"},
                      // A 4xx that is not the server's refusal of the events: nothing is dropped.
                      Answer{"RefusedByAProxy", 400, "<html>bad request</html>"},
                      Answer{"NotFound", 404, R"({"error": "no such route"})"},
                      Answer{"NotJson", 200, "<html>a captive portal</html>"},
                      Answer{"NotAnObject", 200, "[1, 2, 3]"}, Answer{"EmptyObject", 200, "{}"},
                      Answer{"FewerCounted", 200, R"({"received": 2, "stored": 2, "duplicates": 0})"},
                      Answer{"CountAsText", 200, R"({"received": "3"})"},
                      Answer{"NegativeCount", 200, R"({"received": -3})"}),
    [](const ::testing::TestParamInfo<Answer>& answer) { return std::string(answer.param.what); });

}  // namespace
}  // namespace tovira::testing
