// The HTTP layer under hostile clients: framing, limits, deadlines, connection counts, a full
// queue and a stop, with raw sockets on loopback.
#include "server/HttpServer.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "tests/server/RawClient.h"

namespace tovira::server::test {
namespace {

using namespace std::chrono_literals;

/// A gate a handler waits on until the test opens it.
class Gate {
public:
    // Counts the caller before blocking and wakes everyone, because AwaitWaiting sleeps on the
    // same condition variable as the handlers. Once the gate is open, later callers pass straight
    // through.
    void Wait() {
        std::unique_lock lock(mutex_);
        ++waiting_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    // There is no closing again, so a second call, as TearDown makes after tests that opened the
    // gate themselves, changes nothing.
    void Open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    /// Until `count` handlers are waiting.
    bool AwaitWaiting(int count) {
        std::unique_lock lock(mutex_);
        // Gives up with false after ten seconds, so a request that never reaches its handler fails
        // the test and does not hang it.
        return changed_.wait_for(lock, 10s, [&] { return waiting_ >= count; });
    }

private:
    // Guards both waiting_ and open_; each is read and changed only under it.
    std::mutex mutex_;
    std::condition_variable changed_;
    // Never goes down: it counts the handlers that have ever arrived, including those already let
    // through.
    int waiting_ = 0;
    bool open_ = false;
};

// A test picks its limits, calls Start once, and talks to the server through raw sockets; TearDown
// then ends it. The handlers are tiny on purpose, so that what a test sees is the behaviour of the
// HTTP layer.
class HttpServerTest : public ::testing::Test {
protected:
    // Low enough that a few kilobytes or a handful of connections cross them. The requests in the
    // tests are sized against these numbers, such as 3000 header bytes over 2048 or a length of
    // 8193 over 8192, so changing one means changing both.
    static HttpServer::Limits SmallLimits() {
        HttpServer::Limits limits;
        limits.networkThreads = 2;
        limits.handlerThreads = 2;
        limits.maxHeaderBytes = 2048;
        limits.maxHeaders = 20;
        limits.maxBodyBytes = 8192;
        return limits;
    }

    void Start(HttpServer::Limits limits) {
        server_ = std::make_unique<HttpServer>(limits);
        // Query gives a null pointer when the parameter is absent; the answer is then "hello "
        // with nothing after it.
        server_->Route("GET", "/hello", {}, [](const HttpRequest& req, HttpResponse& res) {
            const std::string* n = req.Query("n");
            res.contentType = "text/plain";
            res.body = "hello " + (n ? *n : std::string());
        });
        // The length and the first 16 bytes are enough to tell whether a body was put together
        // correctly, without sending a large one back: chunks "abc" and "de" give "5:abcde".
        server_->Route("POST", "/echo", {}, [](const HttpRequest& req, HttpResponse& res) {
            res.contentType = "text/plain";
            res.body = std::to_string(req.body.size()) + ":" + req.body.substr(0, 16);
        });
        server_->Route(
            "POST", "/packed",
            {.maxBodyBytes = {}, .contentEncodings = {"gzip"}, .inlineHandler = false, .tryInline = {}},
            [](const HttpRequest& req, HttpResponse& res) { res.body = std::to_string(req.body.size()); });
        // A limit of its own below the server's 8192, to show that the route's limit is the one
        // applied: 17 bytes are already too many.
        server_->Route("POST", "/small",
                       {.maxBodyBytes = 16, .contentEncodings = {}, .inlineHandler = false, .tryInline = {}},
                       [](const HttpRequest& req, HttpResponse& res) { res.body = req.body; });
        HttpServer::RouteOptions quick;
        // Returning true means the response is finished; returning false passes the request on to
        // the ordinary handler, which answers "handled". An exception must have the same effect as
        // false, so the body tells which of the two answered.
        quick.tryInline = [](const HttpRequest& req, HttpResponse& res) {
            const std::string* how = req.Query("how");
            if (how && *how == "throw") throw std::runtime_error("gave up badly");
            if (!how || *how != "inline") return false;
            res.body = "inline";
            return true;
        };
        server_->Route("GET", "/quick", quick,
                       [](const HttpRequest&, HttpResponse& res) { res.body = "handled"; });
        server_->Route("GET", "/items/{id}", {},
                       [](const HttpRequest& req, HttpResponse& res) { res.body = req.Param("id"); });
        // Registered for both methods because reads and writes run on separate handler threads,
        // and tests need to block one kind without the other.
        for (const char* method : {"GET", "POST"}) {
            server_->Route(method, "/wait", {}, [this](const HttpRequest&, HttpResponse& res) {
                gate_.Wait();
                res.body = "waited";
            });
        }
        // Binding happens here and not on the serving thread, so Port() has its value by the time
        // Start returns.
        ASSERT_TRUE(server_->Bind("127.0.0.1", 0));
        // Serve blocks until the server stops, so it needs a thread of its own. Without
        // std::launch::async the call could be deferred until someone waits on the future, and
        // nothing would be served.
        served_ = std::async(std::launch::async, [this] { server_->Serve(); });
    }

    void TearDown() override {
        // The gate opens first: a handler still blocked in it would keep its thread from finishing
        // while the server shuts down.
        gate_.Open();
        if (server_) {
            // Some tests have already stopped the server, so Stop has to tolerate a second call.
            // Waiting for Serve to return comes before the members it uses are destroyed.
            server_->Stop();
            served_.wait();
        }
    }

    int Port() const { return server_->Port(); }

    /// One request on a new connection, its answer.
    std::optional<RawClient::Answer> Ask(const std::string& request) {
        RawClient client(Port());
        // The result of Send is not checked: a server may refuse a request and close before it has
        // taken all of it, and what counts is the answer.
        client.Send(request);
        return client.Read();
    }

    std::unique_ptr<HttpServer> server_;
    std::future<void> served_;
    Gate gate_;
};

const std::string kHello = "GET /hello HTTP/1.1\r\nHost: t\r\n\r\n";

TEST_F(HttpServerTest, AmbiguousOrMalformedFramingIsRefusedAndTheConnectionClosed) {
    Start(SmallLimits());
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // A body whose end is in doubt lets two parsers disagree on where the next request starts.
    // With lengths 2 and 4 over "abcd", taking the 2 would leave "cd" to be read as the start of
    // another request. Both header orders are tried so that the check cannot depend on which comes
    // first. Malformed framing gets 400, a transfer coding the server does not implement 501.
    const std::vector<Case> cases = {
        {"Content-Length and chunked",
         "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 4\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
        {"chunked and Content-Length",
         "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\nContent-Length: 4\r\n\r\n0\r\n\r\n",
         400},
        {"two different lengths",
         "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 2\r\nContent-Length: 4\r\n\r\nabcd", 400},
        {"a signed length", "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: +0\r\n\r\n", 400},
        {"a negative length", "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: -1\r\n\r\n", 400},
        {"a length that is not a number", "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 4x\r\n\r\nabcd",
         400},
        {"a length past 64 bits",
         "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 99999999999999999999999\r\n\r\n", 400},
        {"a coding other than chunked",
         "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip\r\n\r\nabcd", 501},
        {"chunked after another coding",
         "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: gzip, chunked\r\n\r\n0\r\n\r\n", 501},
        {"a broken chunk size",
         "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nab\r\n0\r\n\r\n", 400},
        {"not HTTP at all", "HELLO THERE\r\n\r\n", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(Port());
        // A valid request follows directly in the same bytes. If the server went on after the
        // refusal, its answer would arrive and the connection would not close as expected below.
        client.Send(c.request + kHello);
        auto answer = client.Read();
        ASSERT_TRUE(answer) << "no answer before the connection closed";
        EXPECT_EQ(answer->status, c.status) << answer->head << answer->body;
        EXPECT_TRUE(answer->Has("Connection: close")) << answer->head;
        EXPECT_TRUE(client.ClosedWithin(3s)) << "the request behind it must not be read";
    }
}

// All five requests are sent before any answer is read. With two handler threads they could finish
// out of order, but HTTP/1.1 requires the answers in the order of the requests.
TEST_F(HttpServerTest, PipelinedRequestsAreAllAnsweredInOrder) {
    Start(SmallLimits());
    RawClient client(Port());
    std::string three;
    for (int n = 1; n <= 3; ++n)
        three += "GET /hello?n=" + std::to_string(n) + " HTTP/1.1\r\nHost: t\r\n\r\n";
    // The chunked request stands in the middle because its end must be found exactly: a byte too
    // many or too few consumed would spoil the request for /items/42 behind it.
    three +=
        "POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: "
        "chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n";
    three += "GET /items/42 HTTP/1.1\r\nHost: t\r\n\r\n";
    ASSERT_TRUE(client.Send(three));
    for (const char* expected : {"hello 1", "hello 2", "hello 3", "5:abcde", "42"}) {
        auto answer = client.Read();
        ASSERT_TRUE(answer) << "missing the answer " << expected;
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->body, expected);
    }
}

TEST_F(HttpServerTest, OversizedHeadersAndBodiesAreRefusedWithoutBeingRead) {
    Start(SmallLimits());
    std::string manyHeaders = "GET /hello HTTP/1.1\r\nHost: t\r\n";
    // 21 lines and Host make 22 headers, over the 20 allowed, but only some 200 bytes, so the size
    // limit cannot be what refuses them.
    for (int i = 0; i < 21; ++i) manyHeaders += "X-" + std::to_string(i) + ": a\r\n";
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The request declaring 8193 bytes sends none of them, so its 413 has to come from the header
    // alone; a server waiting for the body would answer late or not at all.
    const std::vector<Case> cases = {
        {"a header block over its size",
         "GET /hello HTTP/1.1\r\nHost: t\r\nX-Big: " + std::string(3000, 'a') + "\r\n\r\n", 431},
        {"a request line over the header size",
         "GET /hello?" + std::string(3000, 'a') + " HTTP/1.1\r\nHost: t\r\n\r\n", 431},
        {"too many header lines", manyHeaders + "\r\n", 431},
        {"a declared length over the limit", "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 8193\r\n\r\n",
         413},
        {"a declared length over the route's own limit",
         "POST /small HTTP/1.1\r\nHost: t\r\nContent-Length: 17\r\n\r\n" + std::string(17, 'a'), 413},
        {"a compressed body where none is declared",
         "POST /echo HTTP/1.1\r\nHost: t\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd", 415},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto answer = Ask(c.request);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
    }
    // "abcd" is not a gzip stream, yet the request succeeds: declaring the coding lets the body
    // through to the handler, and its validity is not a condition.
    auto packed =
        Ask("POST /packed HTTP/1.1\r\nHost: t\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd");
    ASSERT_TRUE(packed);
    EXPECT_EQ(packed->status, 200) << "a route that declares the coding gets it";
}

TEST_F(HttpServerTest, AChunkedBodyIsCountedAsItArrivesAndRefusedTheMomentItPassesTheLimit) {
    Start(SmallLimits());
    RawClient client(Port());
    ASSERT_TRUE(client.Send("POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n"));
    // 1 KiB chunks, far past the 8 KiB limit: the server answers once it has 8 KiB and stops
    // reading, so the sending fails or the answer is there long before the last chunk.
    const std::string chunk = "400\r\n" + std::string(1024, 'x') + "\r\n";
    constexpr int chunks = 32768;  // 32 MiB, more than the socket buffers and the server's draining take
    int sent = 0;
    // The loop body is empty because sending is the condition itself: it stops at the first failed
    // send, and `sent` holds the number that went out.
    for (; sent < chunks && client.Send(chunk); ++sent) {
    }
    // The answer must be readable even after sending failed. Closing a socket with unread input
    // can reset the connection and lose an answer on its way, which is why the server drains some
    // input first.
    auto answer = client.Read(5s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413);
    EXPECT_TRUE(client.ClosedWithin(3s));
    EXPECT_LT(sent, chunks) << "the server went on reading a body past its limit";

    // Two chunks, 2048 bytes, are well within the limit: the refusal above was about the size and
    // not about the chunked coding.
    auto within = Ask("POST /echo HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n" + chunk + chunk +
                      "0\r\n\r\n");
    ASSERT_TRUE(within);
    EXPECT_EQ(within->status, 200);
    EXPECT_EQ(within->body.substr(0, 5), "2048:");
}

TEST_F(HttpServerTest, AClientAskingToContinueIsToldToBeforeSendingItsBody) {
    Start(SmallLimits());
    RawClient client(Port());
    // Sends the header and holds back the three bytes. Without the interim answer both sides would
    // wait, the client for permission and the server for the body.
    ASSERT_TRUE(
        client.Send("POST /echo HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n"));
    // The 100 is read as an answer of its own; the final one follows on the same connection after
    // the body.
    auto go = client.Read(5s);
    ASSERT_TRUE(go);
    EXPECT_EQ(go->status, 100);
    ASSERT_TRUE(client.Send("abc"));
    auto answer = client.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "3:abc");
}

TEST_F(HttpServerTest, SlowClientsGet408WhileOthersAreServed) {
    auto limits = SmallLimits();
    limits.headerTimeout = 400ms;
    limits.bodyTimeout = 400ms;
    Start(limits);
    // Many more slow connections than threads of either kind: each trickles its header, or
    // its body, and none of them may hold a thread.
    std::vector<std::unique_ptr<RawClient>> slowHeaders, slowBodies, silent;
    // This opens 120 connections against two network threads and two handler threads: 40 stop in
    // the middle of a header, 40 after 2 of 100 body bytes, and 40 never send anything.
    for (int i = 0; i < 40; ++i) {
        slowHeaders.push_back(std::make_unique<RawClient>(Port()));
        slowHeaders.back()->Send("GET /hello HTTP/1.1\r\nHo");
        slowBodies.push_back(std::make_unique<RawClient>(Port()));
        slowBodies.back()->Send("POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 100\r\n\r\nab");
        silent.push_back(std::make_unique<RawClient>(Port()));
    }
    // Each round adds one more byte to every unfinished header and then checks that an ordinary
    // request still gets through. The pauses add up to 250 ms, less than the 400 ms timeouts, so
    // that the slow connections are there to compete with.
    for (int i = 0; i < 5; ++i) {
        for (auto& slow : slowHeaders) slow->Send("s");
        auto answer = Ask(kHello);
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        std::this_thread::sleep_for(50ms);
    }
    for (auto* group : {&slowHeaders, &slowBodies, &silent}) {
        SCOPED_TRACE(group == &slowHeaders  ? "slow headers"
                     : group == &slowBodies ? "slow bodies"
                                            : "silent");
        for (auto& slow : *group) {
            // Connections that sent nothing at all get the 408 as well. The five seconds are slack
            // for a busy machine, not the time expected.
            auto answer = slow->Read(5s);
            ASSERT_TRUE(answer) << "a slow client was never cut off";
            EXPECT_EQ(answer->status, 408);
            EXPECT_TRUE(slow->ClosedWithin(3s));
        }
    }
}

TEST_F(HttpServerTest, AKeptAliveConnectionIsClosedQuietlyOnceIdle) {
    auto limits = SmallLimits();
    limits.idleTimeout = 200ms;
    Start(limits);
    RawClient client(Port());
    client.Send(kHello);
    ASSERT_TRUE(client.Read());
    // A second request on the same socket shows that the connection was kept after the first; only
    // then is the idle timeout of 200 ms left to run out.
    client.Send(kHello);
    ASSERT_TRUE(client.Read()) << "kept alive between requests";
    EXPECT_TRUE(client.ClosedWithin(5s));
}

TEST_F(HttpServerTest, OneAddressOverItsConnectionsLosesItsOldestIdleOneThenGets503) {
    auto limits = SmallLimits();
    limits.maxConnectionsPerAddress = 2;
    Start(limits);
    RawClient oldest(Port()), newer(Port());
    // Both connections finish a request in turn, so both are idle and `oldest` has been so for
    // longer.
    for (auto* c : {&oldest, &newer}) {
        c->Send(kHello);
        ASSERT_TRUE(c->Read());
    }
    // Connecting is enough to push out the oldest: `third` has not sent a byte yet when the
    // closing is expected.
    RawClient third(Port());
    EXPECT_TRUE(oldest.ClosedWithin(3s)) << "the oldest idle connection makes room";
    third.Send(kHello);
    auto answer = third.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    newer.Send(kHello);
    ASSERT_TRUE(newer.Read()) << "only the oldest was closed";

    // Both busy (mid-request): nothing idle to close, so a newcomer is refused.
    newer.Send("GET /hello HTTP/1.1\r\n");
    third.Send("GET /hello HTTP/1.1\r\n");
    // Nothing is sent back for half a request, so a pause is the only way to let the server read
    // these bytes before the next connection arrives.
    std::this_thread::sleep_for(100ms);
    RawClient refused(Port());
    // Read without sending anything: the refusal is given to the connection itself and does not
    // wait for a request.
    auto busy = refused.Read();
    ASSERT_TRUE(busy);
    EXPECT_EQ(busy->status, 503);
    EXPECT_TRUE(busy->Has("Retry-After: 1"));

    auto other = RawClient(Port(), "127.0.0.2");
    other.Send(kHello);
    auto elsewhere = other.Read();
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 200) << "another address has its own count";
}

TEST_F(HttpServerTest, PastTheConnectionsInAllTheOldestIdleIsClosedThenNewcomersGet503) {
    auto limits = SmallLimits();
    limits.maxConnections = 2;
    Start(limits);
    // Every client comes from a different address, so the limit per address cannot be what acts
    // here. With room for two, a is idle and b is in the middle of a request: c takes a's place,
    // and once c is busy too, d finds nothing to close.
    RawClient a(Port(), "127.0.0.2"), b(Port(), "127.0.0.3");
    a.Send(kHello);
    ASSERT_TRUE(a.Read());
    b.Send("GET /hello HTTP/1.1\r\n");
    std::this_thread::sleep_for(100ms);
    RawClient c(Port(), "127.0.0.4");
    EXPECT_TRUE(a.ClosedWithin(3s));
    c.Send("GET /hello HTTP/1.1\r\n");
    std::this_thread::sleep_for(100ms);
    RawClient d(Port(), "127.0.0.5");
    auto answer = d.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
}

TEST_F(HttpServerTest, AFullQueueOfHandlersAnswers503WithRetryAfter) {
    auto limits = SmallLimits();
    // One thread and one place in the queue: the first request runs, the second waits, and the
    // third has nowhere to go.
    limits.handlerThreads = 1;
    limits.handlerQueue = 1;
    Start(limits);
    RawClient running(Port()), queued(Port());
    running.Send("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    // The first request must be inside its handler before the second is sent, or it could still be
    // occupying the only place in the queue.
    ASSERT_TRUE(gate_.AwaitWaiting(1));
    queued.Send("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    // A queued request gives no sign the test could wait for, hence the pause.
    std::this_thread::sleep_for(100ms);
    auto refused = Ask("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 503);
    EXPECT_TRUE(refused->Has("Retry-After: 1"));
    gate_.Open();
    // Refusing the third must cost the other two nothing: the queued request still runs once the
    // thread is free.
    for (auto* c : {&running, &queued}) {
        auto answer = c->Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->body, "waited");
    }
}

TEST_F(HttpServerTest, ARequestThatWaitedPastTheQueuesTimeoutIsAnswered503NotRun) {
    auto limits = SmallLimits();
    limits.handlerThreads = 1;
    // The second request is held for about 400 ms, four times this timeout, before the thread
    // comes free.
    limits.queueTimeout = 100ms;
    Start(limits);
    RawClient running(Port()), waiting(Port());
    running.Send("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    ASSERT_TRUE(gate_.AwaitWaiting(1));
    waiting.Send("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    std::this_thread::sleep_for(400ms);
    // The gate is open when the thread reaches the second request, so running it would produce
    // "waited"; the 503 shows that it was dropped without being run.
    gate_.Open();
    auto answer = waiting.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 503);
    EXPECT_TRUE(answer->Has("Retry-After: 1"));
    // The first request took even longer but was never queued past the limit: the timeout covers
    // the wait for a thread, not the handler's own time.
    EXPECT_EQ(running.Read()->body, "waited");
}

TEST_F(HttpServerTest, ReadsAreAnsweredWhileEveryWriteThreadWaits) {
    auto limits = SmallLimits();
    // The limit applies to reads and writes separately: the waiting POST holds the only thread for
    // writes, and the GET must still find one.
    limits.handlerThreads = 1;
    Start(limits);
    RawClient writing(Port()), reading(Port());
    writing.Send("POST /wait HTTP/1.1\r\nHost: t\r\nContent-Length: 0\r\n\r\n");
    ASSERT_TRUE(gate_.AwaitWaiting(1));
    reading.Send(kHello);
    // Read before the gate opens, so the answer cannot have come from the thread that was let go.
    auto answer = reading.Read(std::chrono::seconds(3));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
    gate_.Open();
    EXPECT_EQ(writing.Read()->body, "waited");
}

TEST_F(HttpServerTest, ARouteTriedInlineAnswersOnTheNetworkThreadOrHandsTheRequestOn) {
    auto limits = SmallLimits();
    limits.handlerThreads = 1;
    Start(limits);
    // The only thread for reads is held: an answer before it is let go came from the network thread.
    RawClient waiting(Port());
    waiting.Send("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    ASSERT_TRUE(gate_.AwaitWaiting(1));
    RawClient inlined(Port());
    inlined.Send("GET /quick?how=inline HTTP/1.1\r\nHost: t\r\n\r\n");
    auto answer = inlined.Read(std::chrono::seconds(3));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "inline");

    // Both requests need the handler thread that is still held, so they stay pending until the
    // gate opens. The clients are kept in the vector because their connections must remain open
    // until then.
    std::vector<std::unique_ptr<RawClient>> handedOn;
    for (const char* how : {"give-up", "throw"}) {
        handedOn.push_back(std::make_unique<RawClient>(Port()));
        handedOn.back()->Send(std::string("GET /quick?how=") + how + " HTTP/1.1\r\nHost: t\r\n\r\n");
    }
    gate_.Open();
    EXPECT_EQ(waiting.Read()->body, "waited");
    for (auto& client : handedOn) {
        auto handled = client->Read();
        ASSERT_TRUE(handled);
        // An exception from the inline attempt does not become a 500: the request is handed on
        // just as if the attempt had returned false.
        EXPECT_EQ(handled->status, 200);
        EXPECT_EQ(handled->body, "handled");
    }
}

TEST_F(HttpServerTest, AStopFinishesTheRequestsInFlightAndClosesTheRest) {
    auto limits = SmallLimits();
    // Far longer than the test needs, so the running request ends by finishing and not by being
    // cut off.
    limits.shutdownTimeout = 20s;
    Start(limits);
    // One connection in each state a stop can meet: a handler running, idle between requests, and
    // a header only half sent.
    RawClient busy(Port()), idle(Port()), slow(Port());
    idle.Send(kHello);
    ASSERT_TRUE(idle.Read());
    slow.Send("GET /hello HTTP/1.1\r\nHo");
    busy.Send("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    ASSERT_TRUE(gate_.AwaitWaiting(1));
    server_->Stop();
    EXPECT_TRUE(idle.ClosedWithin(3s));
    EXPECT_TRUE(slow.ClosedWithin(3s));
    // Serve must not return yet. A timeout is the expected result here, since the gate is still
    // closed.
    EXPECT_EQ(served_.wait_for(200ms), std::future_status::timeout) << "a request is still running";
    gate_.Open();
    auto answer = busy.Read();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "waited");
    // Tells the client not to send another request on this connection, which the stopping server
    // would not read.
    EXPECT_TRUE(answer->Has("Connection: close"));
    EXPECT_EQ(served_.wait_for(10s), std::future_status::ready);
    // The constructor connects and throws when it cannot, so the exception shows that the
    // listening socket is gone.
    EXPECT_THROW(RawClient{Port()}, std::runtime_error) << "no longer accepting";
}

TEST_F(HttpServerTest, AStopEndsServingWithinItsTimeoutWhateverTheClientsDo) {
    auto limits = SmallLimits();
    limits.shutdownTimeout = 300ms;
    // Raised to a minute so that the unfinished upload cannot end by its own timeout: only the
    // shutdown limit of 300 ms is left to end it.
    limits.bodyTimeout = 60s;
    Start(limits);
    RawClient uploading(Port()), waiting(Port());
    uploading.Send("POST /echo HTTP/1.1\r\nHost: t\r\nContent-Length: 100\r\n\r\nab");
    waiting.Send("GET /wait HTTP/1.1\r\nHost: t\r\n\r\n");
    // The gate stays closed for the rest of the test, so Serve has to return while a handler is
    // still blocked. TearDown opens it afterwards and lets that thread finish.
    ASSERT_TRUE(gate_.AwaitWaiting(1));
    server_->Stop();
    // A bound far above the timeout, not a measure: without it Serve waits for the clients.
    EXPECT_EQ(served_.wait_for(10s), std::future_status::ready);
}

}  // namespace
}  // namespace tovira::server::test
