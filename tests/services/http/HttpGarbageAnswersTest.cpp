// A server that answers garbage: every call of the HTTP services still completes, on the main
// thread, as a failure that says why, and nothing it sent is kept.
#include <httplib.h>

#include <thread>

#include "services/http/HttpDocumentDatabase.h"
#include "services/http/HttpRemoteConfig.h"
#include "services/http/HttpSignIn.h"
#include "tests/services/support/Await.h"

namespace tovira::testing {
namespace {

// The fixture is a server with one answer: the test parameter is a status and a body, and any GET,
// POST or PUT gets that pair back whatever its path. The body is labelled as JSON even where it
// isn't, so a client has to judge the content and not the header.
class HttpGarbageAnswersTest : public ::testing::TestWithParam<std::pair<int, std::string>> {
protected:
    HttpGarbageAnswersTest() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
        // The lambda needs no capture, since GetParam() is static; it is called on the server's
        // threads while the test runs.
        auto answer = [](const httplib::Request&, httplib::Response& res) {
            res.status = GetParam().first;
            res.set_content(GetParam().second, "application/json");
        };
        http_.Get(".*", answer);
        http_.Post(".*", answer);
        http_.Put(".*", answer);
        // The system picks a free port, and it must be known before Url() is used for the saved
        // sign-in below.
        port_ = http_.bind_to_any_port("127.0.0.1");
        // listen_after_bind() blocks until the server is stopped, so it gets a thread of its own.
        // The wait that follows keeps a test from finishing, and calling stop(), before the server
        // has begun to run.
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A player already signed in, so that the database calls reach the server.
        savedData_->Replace(
            services::HttpSession::SessionCollection,
            {services::HttpSession::SessionId,
             {{"server", Url()}, {"userId", std::string(32, 'a')}, {"token", std::string(43, 'A')}}});
    }
    ~HttpGarbageAnswersTest() override {
        // stop() makes the listening thread return and join() waits for it. Both must come before
        // the members go, as the thread uses http_ and a std::thread destroyed while joinable ends
        // the process.
        http_.stop();
        thread_.join();
        engine::Application::Reset();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    httplib::Server http_;
    int port_ = 0;
    std::thread thread_;
    std::shared_ptr<store::DocumentStore> savedData_ = store::DocumentStore::OpenMemory();
};

TEST_P(HttpGarbageAnswersTest, EveryCallFailsWithAReason) {
    auto session = std::make_shared<services::HttpSession>(Url(), savedData_);
    services::HttpDocumentDatabase database(session);
    using Db = services::DocumentDatabase;
    // Both sources have to fail, and the second pass also shows that the first left no document
    // behind to be served.
    for (auto source : {Db::Source::Server, Db::Source::Default}) {
        auto got = Await<Db::GetResult>(
            [&](auto done) { database.Get("Tovira", std::string(32, 'a'), source, std::move(done)); });
        EXPECT_FALSE(got.succeeded);
        EXPECT_FALSE(got.document);
        EXPECT_FALSE(got.error.empty());
        auto listed = Await<Db::QueryResult>([&](auto done) {
            database.Query("Tovira", {"score", 1000}, source, std::move(done));
        });
        EXPECT_FALSE(listed.succeeded);
        EXPECT_TRUE(listed.documents.empty());
        auto counted = Await<Db::CountResult>(
            [&](auto done) { database.CountAbove("Tovira", "score", 5, source, std::move(done)); });
        EXPECT_FALSE(counted.succeeded);
    }
    auto written = Await<Db::WriteResult>([&](auto done) {
        database.Replace("Tovira", {std::string(32, 'a'), {{"score", std::int64_t{1}}}}, std::move(done));
    });
    EXPECT_FALSE(written.succeeded);

    // The seeded player is removed from the store first, so the sign-in has to ask the server and
    // the empty id expected below speaks for the garbage answer alone.
    savedData_->Delete(services::HttpSession::SessionCollection, services::HttpSession::SessionId);
    services::HttpSignIn signIn(session);
    auto signedIn =
        Await<services::SignIn::Result>([&](auto done) { signIn.SignInAnonymously(std::move(done)); });
    EXPECT_FALSE(signedIn.succeeded);
    EXPECT_FALSE(signedIn.error.empty());
    EXPECT_EQ(signIn.CurrentUserId(), "") << "nothing of a garbage answer is kept";

    services::HttpRemoteConfig config(session);
    Await<services::RemoteConfig::Outcome>([&](auto done) {
        config.SetDefaults({{"Tovira_reward_ad_off", "false"}}, std::move(done));
    });
    auto fetched = Await<services::RemoteConfig::Outcome>([&](auto done) { config.Fetch(std::move(done)); });
    EXPECT_FALSE(fetched.Ok());
    // Activating after a failed fetch must leave the default in force.
    config.Activate();
    EXPECT_EQ(config.GetString("Tovira_reward_ad_off"), "false");
}

// The cases go from text that doesn't parse, through JSON of the wrong shape and fields of the
// wrong type, to a 201 whose fields are strings but whose values are no usable id or token. The
// last two have a status that is no success.
INSTANTIATE_TEST_SUITE_P(
    Answers, HttpGarbageAnswersTest,
    ::testing::Values(std::make_pair(200, "not json at all"), std::make_pair(200, "[1, 2, 3]"),
                      std::make_pair(200, R"({"userId": 5, "token": null, "entries": "x"})"),
                      std::make_pair(201, R"({"userId": "../../etc", "token": "short"})"),
                      std::make_pair(500, "<html>oops</html>"), std::make_pair(302, "")));

}  // namespace
}  // namespace tovira::testing
