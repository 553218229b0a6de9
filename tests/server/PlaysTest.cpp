// Verified plays through the HTTP API: tickets, uploads replayed by the real game (or by
// hostile stand-ins), the ranking of verified values only, and the kept best plays.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <map>
#include <mutex>

#include "server/Token.h"
#include "tests/server/ServerFixture.h"
#include "tests/server/VerifierPrograms.h"

namespace tovira::server::test {
namespace {

constexpr const char* Game = TOVIRA_PROGRAM;

int64_t Now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

/// A record of the bot's play from `seed`, made by the real game (once per seed and length).
const std::string& BotRecord(int seed, int seconds = 40) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::string> made;
    std::lock_guard guard(mutex);
    auto& record = made[{seed, seconds}];
    if (!record.empty()) return record;
    const auto work = std::filesystem::temp_directory_path() /
                      fmt::format("tovira-plays-test-{}-{}-{}", ::getpid(), seed, seconds);
    std::filesystem::create_directories(work);
    const std::string command = fmt::format(
        "{} --headless --scene play --bot --seed {} --seconds {} --data-dir {} --record {} >/dev/null", Game,
        seed, seconds, (work / "data").string(), (work / "play.tovira").string());
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(work / "play.tovira", std::ios::binary);
    record.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(work);
    return record;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

/// The line of `record` that starts with `key`, without the key.
std::string Line(const std::string& record, const std::string& key) {
    const auto at = record.find("\n" + key + " ");
    if (at == std::string::npos) return {};
    const auto start = at + key.size() + 2;
    return record.substr(start, record.find('\n', start) - start);
}

/// A seed on which the bot scores within 40 s (most do; some wreck first).
int ScoringSeed() {
    static const int seed = [] {
        for (int candidate = 1; candidate < 50; ++candidate)
            if (std::stoi("0" + Line(BotRecord(candidate), "shown")) > 0) return candidate;
        ADD_FAILURE() << "the bot scores nothing on seeds 1 to 49";
        return 1;
    }();
    return seed;
}

class PlaysTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        if (IsSkipped()) return;
        version_ = PlayVerifier::RecordVersion(BotRecord(3)).value_or("");
        Start(Settings());
    }

    /// The server as it runs for strangers: verified values only, the real game verifying.
    ApiServer::Settings Settings() const {
        ApiServer::Settings settings = DefaultSettings();
        settings.trustDocumentScores = false;
        settings.verifiers = {{version_, Game}};
        settings.verifyLimits = RealGameLimits();
        settings.checkPlayTime = false;
        return settings;
    }

    /// A ticket of `player` for `seed`, issued `ago` seconds back and valid `left` more.
    std::string Ticket(const Player& player, int seed, int64_t ago = 0, int64_t left = 3600) {
        PlayTicket ticket;
        ticket.playId = Token::GenerateUserId();
        ticket.userId = player.userId;
        ticket.seed = seed;
        ticket.issuedAt = Now() - ago;
        ticket.expiresAt = Now() + left;
        EXPECT_TRUE(store_->IssueTicket(ticket, 1000));
        return ticket.playId;
    }

    Answer Upload(const Player& player, const std::string& playId, const std::string& record) {
        return Check(
            client_->Put("/v1/plays/" + playId, Bearer(player.token), record, "application/octet-stream"));
    }

    std::string version_;
};

TEST_P(PlaysTest, AVerifiedPlayIsListedWithItsReplayWhileAForgedDocumentScoreIsNot) {
    Player forger = SignUp(), player = SignUp();
    auto forged = Save(forger, {{"name", "forger"}, {"score", 2147483647}, {"boss", 9}});
    ASSERT_EQ(forged.status, 200) << forged.text;
    EXPECT_EQ(forged.body["score"], 0) << "the answer shows what is stored";
    EXPECT_EQ(forged.body["boss"], 0);
    EXPECT_EQ(forged.body["name"], "forger");

    // A ticket's seed is the play's: its record verifies to what the game showed (the bot's
    // play may score anything from 0 on a seed drawn at random).
    auto ticket = Post("/v1/plays", "{}", Bearer(player.token));
    ASSERT_EQ(ticket.status, 201) << ticket.text;
    const int seed = ticket.body["seed"].get<int>();
    EXPECT_GE(seed, 1);
    EXPECT_NEAR(ticket.body["expiresAt"].get<double>(), static_cast<double>(Now() + 7 * 24 * 3600), 60);
    EXPECT_LE(ticket.body["playId"].get<std::string>().size(), 64u);
    auto drawn = Upload(player, ticket.body["playId"], BotRecord(seed, 10));
    ASSERT_EQ(drawn.status, 200) << drawn.text;
    EXPECT_EQ(drawn.body["score"], std::stoi(Line(BotRecord(seed, 10), "shown")));

    // A play of a seed that scores.
    const std::string playId = Ticket(player, ScoringSeed());
    const std::string& record = BotRecord(ScoringSeed());
    const int shown = std::stoi(Line(record, "shown"));
    ASSERT_GT(shown, 0);
    auto verified = Upload(player, playId, record);
    ASSERT_EQ(verified.status, 200) << verified.text;
    EXPECT_EQ(verified.body["score"], shown);
    EXPECT_EQ(verified.body["best"], true);
    const std::string replayId = verified.body.value("replayId", "");
    ASSERT_FALSE(replayId.empty()) << verified.text;

    // A retry after a lost answer gets the same answer; other bytes on the used ticket do not.
    auto again = Upload(player, playId, record);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, verified.body);
    auto other = Upload(player, playId, record + "\n");
    EXPECT_EQ(other.status, 422);
    EXPECT_EQ(other.body["reason"], "ticket-used");

    // The document's other fields are the player's; its values stay the verified ones.
    auto renamed = Save(player, {{"name", "pilot"}, {"score", 2147483647}, {"boss", 0}});
    ASSERT_EQ(renamed.status, 200);
    EXPECT_EQ(renamed.body["score"], shown);
    EXPECT_EQ(renamed.body["name"], "pilot");

    auto ranking = Get("/v1/ranking?by=score", Bearer(forger.token));
    ASSERT_EQ(ranking.status, 200);
    ASSERT_EQ(ranking.body["entries"].size(), 1u) << ranking.text;
    EXPECT_EQ(ranking.body["entries"][0]["userId"], player.userId);
    EXPECT_EQ(ranking.body["entries"][0]["score"], shown);
    EXPECT_EQ(ranking.body["entries"][0]["replayId"], replayId);
    auto publicRanking = Get("/v1/public/ranking?by=score");
    ASSERT_EQ(publicRanking.body["entries"].size(), 1u);
    EXPECT_EQ(publicRanking.body["entries"][0]["replayId"], replayId);

    // Anybody signed in downloads the record, which replays to the listed score.
    auto download = client_->Get("/v1/replays/" + replayId, Bearer(forger.token));
    ASSERT_TRUE(download);
    EXPECT_EQ(download->status, 200);
    EXPECT_EQ(download->get_header_value("Content-Type"), "application/octet-stream");
    EXPECT_EQ(download->body, record);
    const auto replayed = PlayVerifier({{version_, Game}}, RealGameLimits()).Verify(download->body);
    ASSERT_TRUE(replayed.verified) << replayed.reason;
    EXPECT_EQ(replayed.score, shown);
    EXPECT_EQ(Get("/v1/replays/" + replayId).status, 401);
    EXPECT_EQ(Get("/v1/replays/" + Token::GenerateUserId(), Bearer(forger.token)).status, 404);

    // A play no better later (the same seed played shorter: a start of the same play) is
    // verified but keeps the best play and the stored values.
    const std::string& shorter = BotRecord(ScoringSeed(), 5);
    auto lower = Upload(player, Ticket(player, ScoringSeed()), shorter);
    ASSERT_EQ(lower.status, 200) << lower.text;
    EXPECT_EQ(lower.body["best"], false);
    EXPECT_EQ(lower.body["replayId"], replayId);
    EXPECT_LE(lower.body["score"].get<int>(), shown);
    EXPECT_EQ(Get("/v1/ranking?by=score", Bearer(player.token)).body["entries"][0]["score"], shown);
}

TEST_P(PlaysTest, EveryRefusalNamesItsReason) {
    Player player = SignUp(), other = SignUp();
    const std::string& record = BotRecord(3);
    const std::string tables = Line(record, "tables");
    struct Case {
        const char* name;
        std::string playId;
        std::string record;
        const char* reason;
        const char* says = "";
    };
    const Case cases[] = {
        {"no such ticket", Token::GenerateUserId(), record, "ticket-unknown"},
        {"not an id at all", std::string(65, 'a'), record, "ticket-unknown"},
        {"another player's ticket", Ticket(other, 3), record, "ticket-unknown"},
        {"an expired ticket", Ticket(player, 3, 8 * 24 * 3600, -1), record, "ticket-expired"},
        {"another seed", Ticket(player, 4), record, "seed"},
        {"the game's own numbers from another seed", Ticket(player, 3),
         Replaced(record, "\nseed 3 3\n", "\nseed 3 4\n"), "seed"},
        {"another version", Ticket(player, 3), Replaced(record, "\ngame " + version_, "\ngame 9.9.9"),
         "version", "9.9.9"},
        {"other tables", Ticket(player, 3), Replaced(record, tables, "0123456789abcdef"), "tables",
         "designer tables"},
        {"items its ship does not offer", Ticket(player, 3), Replaced(record, "\nship 0 0 ", "\nship 0 999 "),
         "unparsable", "items"},
        {"cut short", Ticket(player, 3), record.substr(0, record.size() - 3), "unparsable", "cut short"},
        {"garbage", Ticket(player, 3), "{\"score\": 2147483647}", "unparsable"},
        {"nothing", Ticket(player, 3), "", "unparsable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = Upload(player, c.playId, c.record);
        EXPECT_EQ(answer.status, 422) << answer.text;
        EXPECT_EQ(answer.body.value("reason", ""), c.reason) << answer.text;
        EXPECT_NE(answer.body.value("error", "").find(c.says), std::string::npos) << answer.text;
    }
    // The version refused names the versions accepted.
    auto version = Upload(player, Ticket(player, 3), Replaced(record, "\ngame " + version_, "\ngame 9.9.9"));
    EXPECT_NE(version.body.value("error", "").find("verifies " + version_), std::string::npos)
        << version.text;
    // Nothing refused reached the ranking.
    EXPECT_EQ(Get("/v1/ranking?by=score", Bearer(player.token)).body["entries"].size(), 0u);
}

// The server cannot tell a bot's inputs from a player's: a changed record is another play, and
// what is listed is what that play scores when replayed, whatever the record claims.
TEST_P(PlaysTest, ChangedInputsSeedsOrClaimsListWhatTheReplayGivesNotWhatTheRecordClaims) {
    const int seed = ScoringSeed();
    const std::string& record = BotRecord(seed);
    const std::string claim = "\nshown " + Line(record, "shown");
    std::string noInputs = record.substr(0, record.find("\ninputs ")) + "\ninputs 0\n";
    struct Case {
        const char* name;
        std::string record;
        int seed;
    };
    const Case cases[] = {
        {"a huge claim, no inputs", Replaced(noInputs, claim, "\nshown 999999999 9"), seed},
        {"a huge claim, another seed",
         Replaced(Replaced(record, claim, "\nshown 999999999 9"), fmt::format("\nseed {} {}\n", seed, seed),
                  fmt::format("\nseed {} {}\n", seed + 1, seed + 1)),
         seed + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Player player = SignUp();
        const auto replayed = PlayVerifier({{version_, Game}}, RealGameLimits()).Verify(c.record);
        ASSERT_TRUE(replayed.verified) << replayed.reason;
        EXPECT_LT(replayed.score, 999999999);
        auto answer = Upload(player, Ticket(player, c.seed), c.record);
        ASSERT_EQ(answer.status, 200) << answer.text;
        EXPECT_EQ(answer.body["score"], replayed.score);
        EXPECT_EQ(store_->ReadDocument(player.userId)->score, replayed.score > 0 ? replayed.score : 0);
    }
}

TEST_P(PlaysTest, APlayUploadedSoonerThanItLastedIsTooFastWithinTheTolerance) {
    ApiServer::Settings settings = Settings();
    settings.checkPlayTime = true;  // 10 % + 30 s by default
    Start(settings);
    Player player = SignUp();
    // A play long enough to need more than the 30 s (most bot plays last minutes).
    int seed = 1;
    while (seed < 30 && std::stod("0" + Line(BotRecord(seed, 120), "ticks")) / 60 <= 50) ++seed;
    const std::string& record = BotRecord(seed, 120);
    const double claimed = std::stod(Line(record, "ticks")) / 60;
    ASSERT_GT(claimed, 50);
    const auto least = static_cast<int64_t>(claimed * 0.9 - 30);
    auto early = Upload(player, Ticket(player, seed, least - 5), record);
    EXPECT_EQ(early.status, 422);
    EXPECT_EQ(early.body.value("reason", ""), "too-fast") << early.text;
    EXPECT_EQ(Upload(player, Ticket(player, seed, least + 5), record).status, 200);
}

TEST_P(PlaysTest, TicketsAreLimitedPerPlayerAndRecordsBySize) {
    Player player = SignUp(), other = SignUp();
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(Post("/v1/plays", i % 2 ? "" : "{}", Bearer(player.token)).status, 201);
    auto past = Post("/v1/plays", "", Bearer(player.token));
    EXPECT_EQ(past.status, 429);
    EXPECT_TRUE(past.body.contains("error"));
    EXPECT_EQ(Post("/v1/plays", "", Bearer(other.token)).status, 201) << "the limit is each player's";
    EXPECT_EQ(Post("/v1/plays", "", {}).status, 401);
    EXPECT_EQ(Post("/v1/plays", "{\"seed\": 7}", Bearer(other.token)).status, 400);
    // A used ticket is no longer open.
    auto ticket = Post("/v1/plays", "", Bearer(other.token)).body;
    EXPECT_EQ(Upload(other, ticket["playId"], BotRecord(ticket["seed"].get<int>(), 5)).status, 200);
    EXPECT_EQ(Upload(player, Ticket(player, 3), std::string(256 * 1024 + 1, 'x')).status, 413);
    EXPECT_EQ(Check(client_->Put("/v1/plays/x", {}, "", "application/octet-stream")).status, 401);
}

TEST_P(PlaysTest, HostileReplaysAreRefusedWithinTheirLimitsWhileTheServerAnswersOthers) {
    struct Case {
        const char* name;
        const char* body;
        bool slow = false;  // still running when the second upload comes
    };
    const Case cases[] = {
        {"never ends", "while :; do :; done", true},
        {"allocates without limit", "exec python3 -c 'x = bytearray(1 << 30)'"},
        {"writes garbage", "exec yes"},
        {"claims a score in garbage", "echo '{\"score\": \"lots\", \"bosses\": 1}'"},
        {"claims a score out of range", "echo '{\"score\": 99999999999, \"bosses\": 1}'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The program marks its start, so that the second upload surely finds the verifier busy.
        const auto started =
            std::filesystem::temp_directory_path() /
            fmt::format("tovira-plays-started-{}-{}", ::getpid(), static_cast<const void*>(&c));
        std::filesystem::remove(started);
        HostileProgram program("touch " + started.string() + "\n" + c.body);
        ApiServer::Settings settings = Settings();
        settings.verifiers = {{version_, program.Path()}};
        settings.verifyLimits = {
            .cpuSeconds = 1, .wallSeconds = 3, .memoryBytes = 64u << 20, .outputBytes = 4096};
        settings.verifyRunning = 1;
        settings.verifyWaiting = 0;
        Start(settings);
        Player player = SignUp();
        std::optional<Answer> refused;
        std::thread upload([&] {
            httplib::Client own("127.0.0.1", server_->Port());
            own.set_read_timeout(20, 0);
            auto result = own.Put("/v1/plays/" + Ticket(player, 3), Bearer(player.token), BotRecord(3),
                                  "application/octet-stream");
            refused = Check(result);
        });
        // While it runs: the one verifier is busy (503 with Retry-After), the rest answers.
        if (c.slow) {
            for (int i = 0; i < 1000 && !std::filesystem::exists(started); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto busy = Upload(player, Ticket(player, 3), BotRecord(3));
            EXPECT_EQ(busy.status, 503) << busy.text;
            EXPECT_TRUE(busy.headers.contains("Retry-After"));
        }
        auto ranking = Get("/v1/ranking?by=score", Bearer(player.token));
        upload.join();
        EXPECT_EQ(ranking.status, 200);
        std::filesystem::remove(started);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 422) << refused->text;
        EXPECT_EQ(refused->body.value("reason", ""), "rejected") << refused->text;
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, PlaysTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreName);

}  // namespace
}  // namespace tovira::server::test
