// The server's plays client against a server that answers as tovira-server's plays API does
// (tickets, uploads verified from the record's "score" line, the kept best plays), and
// against answers that are no verification.
#include <httplib.h>

#include <map>
#include <mutex>
#include <thread>

#include "services/http/HttpPlays.h"
#include "tests/services/plays/PlaysContract.h"

namespace tovira::testing {
namespace {

// Client and server share this value: SignedInOn() saves it as the player's token, and
// PlaysApi::SignedIn() compares the bearer header with it.
constexpr const char* Token = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

// The plays API over one player, in memory; it outlives a stop so that a start is the same
// server coming back.
class PlaysApi {
public:
    PlaysApi() { Start(); }
    ~PlaysApi() { Stop(); }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // May be called twice: Break() stops the server and the destructor stops it again, which then
    // finds http_ null and returns. The thread is joined before the reset because it still runs
    // inside the server object.
    void Stop() {
        if (!http_) return;
        http_->stop();
        thread_.join();
        http_.reset();
    }
    // Builds a new server with its routes. The tickets, replays, best score and port are members
    // of PlaysApi and not of the server object, so they carry over from one start to the next.
    void Start() {
        http_ = std::make_unique<httplib::Server>();
        // One POST gives one ticket. The counter goes up first, so the first ticket is p1 with
        // seed 101 and the second p2 with seed 102.
        http_->Post("/v1/plays", [this](const httplib::Request& req, httplib::Response& res) {
            if (!SignedIn(req, res)) return;
            // httplib runs handlers on several threads, so the state they share is touched under
            // the lock.
            std::lock_guard lock(mutex_);
            const std::string id = "p" + std::to_string(++made_);
            tickets_[id] = {100 + made_, "", nullptr};
            Json(res, 201, {{"playId", id}, {"seed", 100 + made_}, {"expiresAt", 4102444800}});
        });
        // The group matches a single path segment, so an id with a slash in it doesn't reach this
        // handler.
        http_->Put(R"(/v1/plays/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            if (!SignedIn(req, res)) return;
            if (req.get_header_value("Content-Type") != "application/octet-stream")
                return Json(res, 415, {{"error", "a record is application/octet-stream"}});
            std::lock_guard lock(mutex_);
            auto ticket = tickets_.find(req.matches[1]);
            if (ticket == tickets_.end())
                return Json(res, 422, {{"error", "No such ticket"}, {"reason", "ticket-unknown"}});
            // A ticket that holds a record has been used. The same bytes again are a retry and get
            // the stored answer, while other bytes are refused. Working the answer out anew would
            // be wrong: a best play of 250 sent twice would be compared with itself and come back
            // as not the best.
            if (!ticket->second.record.empty()) {
                if (ticket->second.record != req.body)
                    return Json(res, 422, {{"error", "That ticket is used"}, {"reason", "ticket-used"}});
                return Json(res, 200, ticket->second.answer);
            }
            // For "seed 101\nscore 300\n" the match is at 9, the number starts at 9 + 6 = 15, and
            // stoi reads 300 up to the line break.
            const auto at = req.body.find("score ");
            if (at == std::string::npos)
                return Json(res, 422, {{"error", "The record does not parse"}, {"reason", "unparsable"}});
            const int score = std::stoi(req.body.substr(at + 6));
            // "best" is worked out before best_ is raised below. The comparison is strict, so a
            // play that equals the best doesn't replace it.
            nlohmann::json answer = {{"score", score}, {"boss", score / 100}, {"best", score > best_}};
            if (score > best_) {
                best_ = score;
                bestId_ = "r" + ticket->first;
                replays_[bestId_] = req.body;
            }
            // The id is that of the best play kept, not of this upload: after 300 on p1, a play of
            // 100 on p2 is answered with best false and replayId "rp1".
            if (!bestId_.empty()) answer["replayId"] = bestId_;
            // Storing the body with its answer is what marks the ticket as used and lets a retry
            // be answered alike.
            ticket->second = {0, req.body, answer};
            Json(res, 200, answer);
        });
        http_->Get(R"(/v1/replays/([^/]+))", [this](const httplib::Request& req, httplib::Response& res) {
            if (!SignedIn(req, res)) return;
            std::lock_guard lock(mutex_);
            auto found = replays_.find(req.matches[1]);
            if (found == replays_.end()) return Json(res, 404, {{"error", "No such replay"}});
            res.set_content(found->second, "application/octet-stream");
        });
        // The first start takes any free port. A later one binds the same port again, so a URL
        // given out earlier, such as the one in the saved sign-in, still leads here.
        if (port_ == 0)
            port_ = http_->bind_to_any_port("127.0.0.1");
        else
            http_->bind_to_port("127.0.0.1", port_);
        thread_ = std::thread([this] { http_->listen_after_bind(); });
        while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    // What is kept for a ticket: the record once it is uploaded, and the answer that was given to
    // it.
    struct Kept {
        int seed = 0;
        std::string record;
        nlohmann::json answer;
    };
    static void Json(httplib::Response& res, int status, const nlohmann::json& body) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    }
    // Writes the 401 itself when the token doesn't match, so a handler just returns on false.
    static bool SignedIn(const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("Authorization") == std::string("Bearer ") + Token) return true;
        Json(res, 401, {{"error", "unknown token"}});
        return false;
    }

    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    // Guards the tickets, the replays, the counter and the best play below.
    std::mutex mutex_;
    std::map<std::string, Kept> tickets_;
    std::map<std::string, std::string> replays_;
    int made_ = 0, best_ = 0;
    std::string bestId_;
};

// A store that already holds a signed-in player for this server. PlaysApi has no route for signing
// up, so the session must find its id and token here.
std::shared_ptr<store::DocumentStore> SignedInOn(const std::string& url) {
    auto saved = std::shared_ptr<store::DocumentStore>(store::DocumentStore::OpenMemory());
    saved->Replace(services::HttpSession::SessionCollection,
                   {services::HttpSession::SessionId,
                    {{"server", url}, {"userId", std::string(32, 'a')}, {"token", std::string(Token)}}});
    return saved;
}

struct HttpPlaysHarness {
    // Must stay above the saved sign-in, whose initializer asks it for the URL and so needs the
    // port to be bound.
    PlaysApi api;
    std::shared_ptr<store::DocumentStore> saved = SignedInOn(api.Url());
    // The same as a restart: the harness is new for each test, so its storage is still empty when
    // a test begins.
    std::shared_ptr<services::Plays> Make() { return Restart(); }
    // A new client and session are built over the same server and saved sign-in, so nothing the
    // former client held in memory carries over.
    std::shared_ptr<services::Plays> Restart() {
        return std::make_shared<services::HttpPlays>(
            std::make_shared<services::HttpSession>(api.Url(), saved));
    }
    // For a ticket with seed 101 and a score of 300 the record is "seed 101\nscore 300\n" and the
    // claim is 301. A client that gave back the claim instead of the server's score would fail the
    // contract.
    services::Plays::Upload PlayOf(const services::Plays::Ticket& ticket, int score) {
        // The server trusts no claim: the one sent here is not what it answers.
        return {ticket.playId,
                "seed " + std::to_string(ticket.seed) + "\nscore " + std::to_string(score) + "\n", score + 1,
                0};
    }
    // From here on nothing listens on the port, so a request gets no answer at all rather than an
    // error status.
    void Break() { api.Stop(); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Http, PlaysContract, HttpPlaysHarness);

namespace {

// A server whose answer to an upload is no verification: a failure, refused for good only
// when the server said so.
struct Answer {
    // Also the name of the test case, so it may hold only letters, digits and underscores, and
    // must differ from case to case.
    const char* what;
    int status;
    const char* body;
    const char* reason;  // "": worth a retry
};

// Like PlaysApi this runs a real server, but one that gives the parameter's status and body to any
// PUT, POST or GET.
class HttpPlaysAnswers : public ::testing::TestWithParam<Answer> {
protected:
    HttpPlaysAnswers() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
        auto answer = [](const httplib::Request&, httplib::Response& res) {
            res.status = GetParam().status;
            res.set_content(GetParam().body, "application/json");
        };
        http_.Put(".*", answer);
        http_.Post(".*", answer);
        http_.Get(".*", answer);
        port_ = http_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The URL can be made only once the port is bound. The sign-in is saved for the same URL,
        // so the client has a token to send.
        const std::string url = "http://127.0.0.1:" + std::to_string(port_);
        plays_ = std::make_shared<services::HttpPlays>(
            std::make_shared<services::HttpSession>(url, SignedInOn(url)));
    }
    ~HttpPlaysAnswers() override {
        // The client goes first, while the server still runs; then the server is stopped and its
        // thread joined before the members are destroyed.
        plays_.reset();
        http_.stop();
        thread_.join();
        engine::Application::Reset();
    }

    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::shared_ptr<services::Plays> plays_;
};

TEST_P(HttpPlaysAnswers, IsAFailureRefusedOnlyWhenTheServerRefusedThePlay) {
    const auto result = Await<services::Plays::UploadResult>([&](auto done) {
        plays_->UploadPlay({"p1", "score 5\n", 5, 0}, std::move(done));
    });
    EXPECT_FALSE(result.succeeded);
    EXPECT_FALSE(result.error.empty());
    // A case with a reason expects a refusal for good, one without expects a failure that may be
    // retried. TooFast takes its reason from the body, whereas TooLarge has none there, so the
    // client has to derive "too-large" from the 413.
    EXPECT_EQ(result.refused, *GetParam().reason != '\0');
    EXPECT_EQ(result.reason, GetParam().reason);
}

// A status of 200 is not enough: the score must be there, be a number and not be negative, and a
// replay id must be well formed. The other statuses show that a 422 counts as a refusal only with
// a reason in its body.
INSTANTIATE_TEST_SUITE_P(
    NotAVerification, HttpPlaysAnswers,
    ::testing::Values(
        Answer{"TooFast", 422, R"({"error": "Played faster than time allows", "reason": "too-fast"})",
               "too-fast"},
        Answer{"TooLarge", 413, R"({"error": "too large"})", "too-large"},
        // A 422 that is not the server's (no reason): nothing is dropped.
        Answer{"UnprocessableByAProxy", 422, "<html>no</html>", ""},
        Answer{"ServerError", 500, R"({"error": "the verifier crashed"})", ""},
        Answer{"Busy", 503, R"({"error": "verifiers busy"})", ""},
        Answer{"RateLimited", 429, R"({"error": "slow down"})", ""},
        Answer{"Unauthorised", 401, R"({"error": "unknown token"})", ""},
        Answer{"NoSuchRoute", 404, R"({"error": "no such route"})", ""},
        Answer{"NotJson", 200, "<html>a captive portal</html>", ""},
        Answer{"NoScore", 200, R"({"boss": 0, "best": true})", ""},
        Answer{"NegativeScore", 200, R"({"score": -1, "boss": 0, "best": false})", ""},
        Answer{"ScoreAsText", 200, R"({"score": "5", "boss": 0, "best": false})", ""},
        Answer{"BadReplayId", 200, R"({"score": 5, "boss": 0, "best": true, "replayId": "../x"})", ""}),
    [](const ::testing::TestParamInfo<Answer>& answer) { return std::string(answer.param.what); });

TEST_P(HttpPlaysAnswers, GivesNoTicketOrReplayUnlessTheAnswerIsOne) {
    if (GetParam().status == 200) GTEST_SKIP() << "a 200 is no ticket either, which the table covers";
    const auto tickets =
        Await<services::Plays::TicketsResult>([&](auto done) { plays_->RequestTickets(3, std::move(done)); });
    EXPECT_FALSE(tickets.succeeded);
    EXPECT_TRUE(tickets.tickets.empty());
    const auto replay = Await<services::Plays::RecordResult>(
        [&](auto done) { plays_->DownloadReplay("r1", std::move(done)); });
    EXPECT_FALSE(replay.succeeded);
    // Only a 404 says that the replay is gone. With the other statuses it may still exist, so the
    // result must not claim that it was not found.
    EXPECT_EQ(replay.notFound, GetParam().status == 404);
}

}  // namespace
}  // namespace tovira::testing
