// The HTTP API's behaviour on every store: the ranking's order and places, whole-document
// replacement, remote configuration, events delivered once, and the operational routes.
#include "tests/server/ServerFixture.h"

#include <cstdio>
#include <cstdlib>
#include <future>

#include "server/RemoteConfig.h"

namespace tovira::server::test {
namespace {

using ApiTest = ServerTest;

// Keeps the answer's own order, so one comparison with a literal list checks the rank of each
// player and the absence of others. The const operator[] needs the keys to exist, so this is for a
// successful answer, not an error body.
std::vector<std::string> Ids(const nlohmann::json& ranking) {
    std::vector<std::string> ids;
    for (const auto& entry : ranking["entries"]) ids.push_back(entry["userId"]);
    return ids;
}

// Two scores tie at 500 and two boss values tie at 3, saved in the order a, b, c, so the tie-break
// shows in both rankings. `zero` has a document with nothing to rank and `none` has no document:
// neither may appear.
TEST_P(ApiTest, TheRankingOrdersByValueThenByWhoReachedItFirstAndSkipsZero) {
    Player a = SignUp(), b = SignUp(), c = SignUp(), zero = SignUp(), none = SignUp();
    ASSERT_EQ(Save(a, {{"score", 500}, {"boss", 1}}).status, 200);
    ASSERT_EQ(Save(b, {{"score", 500}, {"boss", 3}}).status, 200);
    ASSERT_EQ(Save(c, {{"score", 300}, {"boss", 3}}).status, 200);
    ASSERT_EQ(Save(zero, {{"score", 0}, {"boss", 0}, {"name", "z"}}).status, 200);
    (void)none;

    auto byScore = Get("/v1/ranking?by=score", Bearer(a.token));
    EXPECT_EQ(Ids(byScore.body), (std::vector<std::string>{a.userId, b.userId, c.userId}));
    // b and c both have boss 3 and b saved first, so the order is b, c, a. 1000 is also the
    // largest limit accepted, as 1001 is refused further down.
    auto byBoss = Get("/v1/ranking?by=boss&limit=1000", Bearer(a.token));
    EXPECT_EQ(Ids(byBoss.body), (std::vector<std::string>{b.userId, c.userId, a.userId}));
    // Without `by` the score ranking is served; the limit cuts c from the end.
    EXPECT_EQ(Ids(Get("/v1/ranking?limit=2", Bearer(a.token)).body),
              (std::vector<std::string>{a.userId, b.userId}));

    // Saving the same best again keeps a's earlier claim; losing it and reaching it again
    // puts a behind b, who has held 500 longer.
    ASSERT_EQ(Save(a, {{"score", 500}, {"name", "renamed"}}).status, 200);
    EXPECT_EQ(Ids(Get("/v1/ranking", Bearer(a.token)).body)[0], a.userId);
    ASSERT_EQ(Save(a, {{"score", 499}}).status, 200);
    ASSERT_EQ(Save(a, {{"score", 500}}).status, 200);
    EXPECT_EQ(Ids(Get("/v1/ranking", Bearer(a.token)).body),
              (std::vector<std::string>{b.userId, a.userId, c.userId}));
}

TEST_P(ApiTest, APlaceCountsThePlayersAheadSoThatEqualValuesShareIt) {
    Player a = SignUp(), b = SignUp(), c = SignUp(), zero = SignUp(), none = SignUp();
    ASSERT_EQ(Save(a, {{"score", 500}}).status, 200);
    ASSERT_EQ(Save(b, {{"score", 500}}).status, 200);
    ASSERT_EQ(Save(c, {{"score", 300}, {"boss", 2}}).status, 200);
    ASSERT_EQ(Save(zero, {{"score", 0}}).status, 200);
    // A place is one more than the number of players strictly ahead: a and b share 1, and c gets
    // 3, not 2, because two players are ahead of it. A missing or zero value has no place, which
    // the answer gives as JSON null (the nullptr here) with the value 0, still under status 200.
    const std::vector<std::tuple<Player, std::string, nlohmann::json, int>> cases = {
        {a, "score", 1, 500},    {b, "score", 1, 500},        {c, "score", 3, 300},        {c, "boss", 1, 2},
        {a, "boss", nullptr, 0}, {zero, "score", nullptr, 0}, {none, "score", nullptr, 0},
    };
    for (const auto& [player, by, place, value] : cases) {
        SCOPED_TRACE(by + " of " + player.userId);
        auto answer = Get("/v1/ranking/place?by=" + by, Bearer(player.token));
        ASSERT_EQ(answer.status, 200);
        EXPECT_EQ(answer.body["place"], place);
        EXPECT_EQ(answer.body["value"], value);
    }
    // The count of players above any value, for a place beyond the listed ones.
    for (const auto& [query, count] :
         std::vector<std::pair<std::string, int>>{{"by=score&above=300", 2},
                                                  {"by=score&above=299", 3},
                                                  {"by=score&above=-1", 4},
                                                  {"by=boss&above=0", 1},
                                                  {"by=score&above=500", 0},
                                                  {"by=score&above=2147483647", 0},
                                                  {"by=score&above=2147483648", 0},
                                                  {"by=score&above=99999999999", 0},
                                                  {"by=score&above=-99999999999", 4}}) {
        SCOPED_TRACE(query);
        // The comparison is strict: above 300 are a and b, above 299 also c. With -1 the player
        // who saved a zero counts too, making 4, but the one without a document does not. Bounds
        // outside the 32-bit range are not errors: they act as larger or smaller than every score,
        // giving 0 or 4.
        EXPECT_EQ(Get("/v1/ranking/count?" + query, Bearer(a.token)).body["count"], count);
    }
    // `above` has no default, so leaving it out is refused just like a value that is not a number.
    EXPECT_EQ(Get("/v1/ranking/count?by=score&above=x", Bearer(a.token)).status, 400);
    EXPECT_EQ(Get("/v1/ranking/count?by=score", Bearer(a.token)).status, 400);
}

TEST_P(ApiTest, RankingParametersOutOfRangeAreRefused) {
    Player player = SignUp();
    // 0 and 1001 lie just outside the accepted limits. "10x" catches a parser that stops at the
    // first non-digit and would take it as 10. `coin` is a field a document may hold, yet not one
    // to rank by.
    for (const char* query :
         {"by=coin", "by=", "limit=0", "limit=1001", "limit=abc", "limit=10x", "limit=-5"}) {
        SCOPED_TRACE(query);
        auto answer = Get(std::string("/v1/ranking?") + query, Bearer(player.token));
        EXPECT_EQ(answer.status, 400);
        // value() turns a missing "error" into an empty string, so an answer without a message
        // fails here as well.
        EXPECT_FALSE(answer.body.value("error", "").empty());
    }
    EXPECT_EQ(Get("/v1/ranking/place?by=name", Bearer(player.token)).status, 400);
}

TEST_P(ApiTest, ASaveReplacesTheWholeDocument) {
    Player player = SignUp();
    // Signing up creates no document: there is nothing to read until the first save.
    EXPECT_EQ(Get(DocumentPath(player.userId), Bearer(player.token)).status, 404);
    nlohmann::json full = {{"name", "n"}, {"score", 7}, {"boss", 1}, {"coin", 30}};
    for (int i = 0; i < 6; ++i) full[fmt::format("ship{}", i)] = i;
    ASSERT_EQ(Save(player, full).status, 200);
    auto read = Get(DocumentPath(player.userId), Bearer(player.token));
    // The server adds the owner's id to what it returns, so the expected document needs it too.
    // JSON equality ignores the order of members but fails on one that is extra or missing.
    full["userId"] = player.userId;
    EXPECT_EQ(read.body, full);

    // This save leaves out coin and the six ship fields. A store that merged the fields would
    // still return them, and the exact comparison below would fail.
    ASSERT_EQ(Save(player, {{"name", "n"}, {"score", 8}, {"boss", 1}}).status, 200);
    read = Get(DocumentPath(player.userId), Bearer(player.token));
    EXPECT_EQ(read.body,
              (nlohmann::json{{"userId", player.userId}, {"name", "n"}, {"score", 8}, {"boss", 1}}));
    // The player has a saved document, so this 404 comes from the collection's name alone.
    EXPECT_EQ(Get("/v1/documents/Other/" + player.userId, Bearer(player.token)).status, 404);
}

TEST_P(ApiTest, TheRemoteConfigurationServesDefaultsUntilSet) {
    // No token is sent: the configuration must be readable without signing in.
    auto answer = Get("/v1/config");
    ASSERT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body["Tovira_require_force_update"], false);
    EXPECT_EQ(answer.body["Tovira_store_url_android"], "");
    EXPECT_EQ(answer.body["Tovira_reward_ad_off"], false);
    // The default version is only required to be non-empty, so changing it does not break this
    // test. The size check below does pin the set of keys: a fifth default needs a change here.
    EXPECT_FALSE(answer.body["Tovira_current_version"].get<std::string>().empty());
    EXPECT_EQ(answer.body.size(), 4u);

    // Values go into the store as text, but the text "true" must come out as a JSON boolean while
    // "2.0.1" stays a string. They are written behind the running server's back, so the next read
    // must not repeat the first answer.
    store_->SetConfig("Tovira_reward_ad_off", "true", 1);
    store_->SetConfig("Tovira_current_version", "2.0.1", 1);
    answer = Get("/v1/config");
    EXPECT_EQ(answer.body["Tovira_reward_ad_off"], true);
    EXPECT_EQ(answer.body["Tovira_current_version"], "2.0.1");
}

TEST_P(ApiTest, ARetriedBatchDeliversEachEventOnce) {
    Player player = SignUp();
    // `i` alone decides every field, so the same number builds an identical event, which is what a
    // client's retry sends. Odd numbers make attribution events with a string parameter, even ones
    // analytics events with a number; the format pads `i` with zeros to fill the last 12 digits of
    // the uuid.
    auto event = [](int i) {
        return nlohmann::json{
            {"uuid", fmt::format("6f1c2d3e-0000-4000-8000-{:012}", i)},
            {"kind", i % 2 ? "attribution" : "analytics"},
            {"name", i % 2 ? "af_stage_start" : "stage_start"},
            {"params", i % 2 ? nlohmann::json{{"stage_id", "3"}} : nlohmann::json{{"stage_id", 3}}},
            {"time", 1766500000000 + i}};
    };
    nlohmann::json first = {{"events", {event(0), event(1), event(2)}}};
    // Events 1 and 2 are in both batches and only 3 is new, so the retry counts 3 received as 1
    // stored and 2 duplicates.
    nlohmann::json retry = {{"events", {event(1), event(2), event(3)}}};
    auto answer = Post("/v1/events", first.dump(), Bearer(player.token));
    EXPECT_EQ(answer.body, (nlohmann::json{{"received", 3}, {"stored", 3}, {"duplicates", 0}}));
    answer = Post("/v1/events", retry.dump(), Bearer(player.token));
    EXPECT_EQ(answer.body, (nlohmann::json{{"received", 3}, {"stored", 1}, {"duplicates", 2}}));

    std::vector<nlohmann::json> exported;
    // Starting from 0 exports everything stored so far: events 0 to 3, once each.
    store_->ExportEvents(0, [&](const StoredEvent& stored) { exported.push_back(stored.ToJson()); });
    ASSERT_EQ(exported.size(), 4u);
    std::set<std::string> uuids;
    for (const auto& line : exported) {
        uuids.insert(line["uuid"]);
        EXPECT_EQ(line["userId"], player.userId);
    }
    EXPECT_EQ(uuids.size(), 4u);
    // Relies on the export keeping the order of storing, so that index 1 is event 1. Its "3" must
    // come back as a string, not turned into a number.
    EXPECT_EQ(exported[1]["params"], (nlohmann::json{{"stage_id", "3"}}));

    // Another player's event that happens to carry the same uuid is its own event.
    Player other = SignUp();
    answer = Post("/v1/events", first.dump(), Bearer(other.token));
    EXPECT_EQ(answer.body, (nlohmann::json{{"received", 3}, {"stored", 3}, {"duplicates", 0}}));
    int later = 0;
    // The first argument is a starting point: one far beyond what is stored must export nothing.
    store_->ExportEvents(int64_t{1} << 60, [&](const StoredEvent&) { ++later; });
    EXPECT_EQ(later, 0);
}

TEST_P(ApiTest, TwoServersOverOneStoreServeTheSamePlayers) {
    if (GetParam() == StoreKind::Sqlite) {
        GTEST_SKIP() << "several server processes share a PostgreSQL store, not an SQLite file";
    }
    // The second server gets a store handle of its own, so what the two share is the database and
    // no memory. The handle is declared before the server that uses it, and so outlives it.
    auto secondStore = testStore_->Open();
    RunningServer second(*secondStore, DefaultSettings());
    httplib::Client other("127.0.0.1", second.Port());

    Player player = SignUp();
    ASSERT_EQ(Save(player, {{"name", "shared"}, {"score", 42}}).status, 200);
    // The player signed up and saved through the first server; the second must accept the same
    // token and find the document.
    auto read = Check(other.Get(DocumentPath(player.userId), Bearer(player.token)));
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body["score"], 42);
    auto place = Check(other.Get("/v1/ranking/place", Bearer(player.token)));
    EXPECT_EQ(place.body["place"], 1);
}

TEST_P(ApiTest, OperationalRoutesReportHealthReadinessAndMetrics) {
    EXPECT_EQ(Get("/healthz").status, 200);
    EXPECT_EQ(Get("/readyz").status, 200);
    Player player = SignUp();
    Get(DocumentPath(player.userId), Bearer(player.token));
    // The answer is dropped on purpose: this request matters for the "unmatched" count below.
    Get("/v1/nothing-here");
    auto metrics = Get("/metrics");
    ASSERT_EQ(metrics.status, 200);
    // Each count is exact: one sign-up, one read of a document never saved, one unknown path.
    // Another request to any of these routes in this test would change the numbers.
    for (const char* line : {
             "tovira_http_requests_total{route=\"/v1/users\",status=\"201\"} 1",
             "tovira_http_requests_total{route=\"/v1/documents/{collection}/{id}\",status=\"404\"} 1",
             "tovira_http_requests_total{route=\"unmatched\",status=\"404\"} 1",
             "tovira_http_request_duration_seconds_count{route=\"/v1/users\"} 1",
             "tovira_store_errors_total 0",
         }) {
        EXPECT_NE(metrics.text.find(line), std::string::npos) << line << "\n" << metrics.text;
    }
    // An id in a label would create a new time series for each player, so requests are counted
    // under the route's pattern.
    EXPECT_EQ(metrics.text.find(player.userId), std::string::npos) << "paths are not labels";
}

TEST_P(ApiTest, ASavedBestIsCachedForTheConfiguredTimeOnly) {
    auto settings = DefaultSettings();
    // A minute outlasts the test, so the cached ranking cannot expire between the reads below.
    settings.rankingCacheMs = 60000;
    Start(settings);
    Player player = SignUp();
    ASSERT_EQ(Save(player, {{"score", 5}}).status, 200);
    // This read fills the cache with a ranking of one player; the save that follows must not show
    // in the same query.
    EXPECT_EQ(Get("/v1/ranking", Bearer(player.token)).body["entries"].size(), 1u);
    ASSERT_EQ(Save(SignUp(), {{"score", 9}}).status, 200);
    EXPECT_EQ(Get("/v1/ranking", Bearer(player.token)).body["entries"].size(), 1u) << "served from the cache";
    EXPECT_EQ(Get("/v1/ranking?limit=10", Bearer(player.token)).body["entries"].size(), 2u)
        << "another limit is another answer";
}

TEST_P(ApiTest, AStopBeforeServingStartsEndsServingAtOnce) {
    // A signal during start-up stops the server before it serves: that stop must not be lost.
    AccessLog log;
    ApiServer api(*store_, DefaultSettings(), log);
    // Port 0 lets the system choose a free one, so this server does not collide with the
    // fixture's.
    ASSERT_TRUE(api.Bind("127.0.0.1", 0));
    api.Stop();
    // A std::thread cannot be joined with a time limit, so the promise reports that Serve returned
    // and the test can wait for that with a bound.
    std::promise<void> served;
    auto done = served.get_future();
    std::thread serving([&] {
        api.Serve();
        served.set_value();
    });
    // A bound, not a measure: only a lost stop keeps Serve running this long.
    bool ended = done.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    if (!ended) {
        // Serve would never return to be joined: this test's process ends here, failed.
        ADD_FAILURE() << "Serve went on after a stop made before it started";
        // _Exit runs no destructors and need not flush streams, so the failure message has to be
        // written out first. Returning instead would destroy a joinable thread, which terminates
        // the program.
        std::fflush(stdout);
        std::_Exit(1);
    }
    // The thread refers to `api` and `served` on this stack, so it must end before they go out of
    // scope.
    serving.join();
}

// Every test above runs once for each store; StoreName supplies the readable suffix of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Stores, ApiTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres), StoreName);

}  // namespace
}  // namespace tovira::server::test
