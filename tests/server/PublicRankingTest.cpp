// The ranking anybody may read without a token, and the page that shows it.
#include "tests/server/ServerFixture.h"

namespace tovira::server::test {
namespace {

using PublicRankingTest = ServerTest;

// Ties share a place and use up the ones after it: scores 500, 500, 300, 100 give places 1, 1, 3,
// 4. A player whose value is zero or was never saved is not listed, so `zero` is on neither board
// and `d`, with boss 0, is only on the score board.
TEST_P(PublicRankingTest, TopEntriesHaveSharedPlacesAndOnlyNamesAndValues) {
    Player a = SignUp(), b = SignUp(), c = SignUp(), d = SignUp(), zero = SignUp();
    ASSERT_EQ(Save(a, {{"name", "Mio"}, {"score", 500}, {"boss", 1}}).status, 200);
    ASSERT_EQ(Save(b, {{"name", "<script>alert(1)</script>"}, {"score", 500}, {"boss", 3}}).status, 200);
    ASSERT_EQ(Save(c, {{"name", "Aoi"}, {"score", 300}, {"boss", 3}}).status, 200);
    // Saved without a name, so its entry must carry an empty string instead of leaving the key
    // out.
    ASSERT_EQ(Save(d, {{"score", 100}, {"boss", 0}}).status, 200);
    ASSERT_EQ(Save(zero, {{"name", "zero"}}).status, 200);

    struct Case {
        const char* by;
        nlohmann::json entries;
    };
    // Arrays compare in order, so these also fix the order within a tie. The markup in a name is
    // expected back unchanged.
    const Case cases[] = {
        {"score", nlohmann::json::parse(R"([{"place":1,"name":"Mio","value":500},
                                   {"place":1,"name":"<script>alert(1)</script>","value":500},
                                   {"place":3,"name":"Aoi","value":300},{"place":4,"name":"","value":100}])")},
        {"boss", nlohmann::json::parse(R"([{"place":1,"name":"<script>alert(1)</script>","value":3},
                                           {"place":1,"name":"Aoi","value":3},{"place":3,"name":"Mio","value":1}])")},
    };
    for (const Case& board : cases) {
        SCOPED_TRACE(board.by);
        auto answer = Get(std::string("/v1/public/ranking?by=") + board.by);
        ASSERT_EQ(answer.status, 200) << answer.text;
        EXPECT_EQ(answer.body["by"], board.by);
        // Comparing whole entries makes any extra key in the answer fail the test.
        EXPECT_EQ(answer.body["entries"], board.entries);
        EXPECT_EQ(answer.text.find(a.userId), std::string::npos) << "no player's id is public";
    }
    EXPECT_EQ(Get("/v1/public/ranking").body["by"], "score");
    EXPECT_EQ(Get("/v1/public/ranking?by=coin").status, 400);
}

TEST_P(PublicRankingTest, TheTopIsAHundredAndCachedAnswersComeFromTheCache) {
    std::vector<Player> players;
    // Scores run from 1000 down to 898 without ties, so the last three players fall off the list
    // and entry 99 has place 100.
    for (int i = 0; i < 103; ++i) {
        players.push_back(SignUp());
        ASSERT_EQ(Save(players.back(), {{"score", 1000 - i}}).status, 200);
    }
    auto top = Get("/v1/public/ranking");
    ASSERT_EQ(top.body["entries"].size(), 100u);
    EXPECT_EQ(top.body["entries"][99]["place"], 100);

    ApiServer::Settings settings = DefaultSettings();
    // A minute far outlasts the steps between the two reads, so the entry cannot expire in
    // between.
    settings.rankingCacheMs = 60'000;
    Start(settings);
    const auto before = Get("/v1/public/ranking").body;
    // The lowest player jumps to the top, so a freshly computed answer would have to differ from
    // `before`.
    ASSERT_EQ(Save(players.back(), {{"score", 5000}}).status, 200);
    EXPECT_EQ(Get("/v1/public/ranking").body, before) << "within the cache's time, the same answer";
}

TEST_P(PublicRankingTest, WithoutATokenItIsRateLimitedPerAddress) {
    ApiServer::Settings settings = DefaultSettings();
    settings.rateLimit = 1;
    settings.rateBurst = 3;
    Start(settings);
    int limited = 0;
    for (int i = 0; i < 6; ++i) limited += Get("/v1/public/ranking").status == 429;
    // Six quick requests against a burst of 3 should see three refused; asking for two leaves room
    // for one allowance to come back during the loop.
    EXPECT_GE(limited, 2);
}

TEST_P(PublicRankingTest, ThePageAndItsFilesAreServedWithAPolicyThatAllowsOnlyThem) {
    struct Case {
        const char* path;
        const char* type;
        const char* contains;
    };
    const Case cases[] = {
        {"/", "text/html", "<script src=\"/ranking.js\""},
        {"/ranking.css", "text/css", ".board"},
        {"/ranking.js", "text/javascript", "textContent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        auto answer = Get(c.path);
        ASSERT_EQ(answer.status, 200);
        // A missing header reads as an empty string, so the checks below fail instead of
        // dereferencing `end()`.
        auto header = [&](const char* name) {
            auto found = answer.headers.find(name);
            return found == answer.headers.end() ? std::string() : found->second;
        };
        // `rfind` at position 0 is a prefix match, which lets a charset follow the type.
        EXPECT_EQ(header("Content-Type").rfind(c.type, 0), 0u) << header("Content-Type");
        EXPECT_NE(answer.text.find(c.contains), std::string::npos);
        EXPECT_NE(header("Content-Security-Policy").find("script-src 'self'"), std::string::npos);
        EXPECT_EQ(header("X-Content-Type-Options"), "nosniff");
    }
    EXPECT_EQ(Get("/index.html").status, 404);
    EXPECT_EQ(Get("/../etc/passwd").status, 404);
}

// Runs each test above once per store kind, so both must give the same answers.
INSTANTIATE_TEST_SUITE_P(Stores, PublicRankingTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreName);

}  // namespace
}  // namespace tovira::server::test
