// What one player must never do to another, what a token must never be at rest, and what a
// request must never do to the store, on every store.
#include "tests/server/RawClient.h"
#include "tests/server/ServerFixture.h"

namespace tovira::server::test {
namespace {

using SecurityTest = ServerTest;

// The owner saves first, then the other player's token is tried in four mixes of path and body.
// Refusals alone would not prove that nothing changed, so the test ends by reading back what both
// players have.
TEST_P(SecurityTest, AnotherPlayersDocumentIsNeverReadNorWrittenWhateverThePathBodyAndTokenSay) {
    Player owner = SignUp();
    Player other = SignUp();
    // The coin value 900 does double duty: it is part of the final comparison, and its digits are
    // searched for in the refused answers. It should stay a number that would not turn up in an
    // error text by chance.
    const nlohmann::json original = {
        {"name", "owner"}, {"score", 70}, {"boss", 2}, {"coin", 900}, {"ship0", 3}};
    ASSERT_EQ(Save(owner, original).status, 200);

    // Every combination of whose id is in the path, whose id is in the body, and whose token
    // is sent, where the id in the path or the body is the owner's and the token is not.
    struct Case {
        std::string pathId;
        std::optional<std::string> bodyId;
    };
    std::vector<Case> cases = {
        {owner.userId, std::nullopt},
        {owner.userId, owner.userId},
        {owner.userId, other.userId},
        {other.userId, owner.userId},
    };
    for (const auto& c : cases) {
        nlohmann::json body = {{"name", "thief"}, {"score", 1}, {"coin", 0}};
        // Without a bodyId the key is left out altogether, which is a different request from one
        // that names the wrong player.
        if (c.bodyId) body["userId"] = *c.bodyId;
        SCOPED_TRACE(testing::Message() << "path " << (c.pathId == owner.userId ? "owner" : "other")
                                        << ", body " << body.dump());
        auto written = Put(DocumentPath(c.pathId), body.dump(), Bearer(other.token));
        EXPECT_EQ(written.status, 403) << written.text;
        // In the fourth case the path is the other player's own, where reading is allowed, so only
        // the three owner paths expect a refused read.
        if (c.pathId == owner.userId) {
            auto read = Get(DocumentPath(c.pathId), Bearer(other.token));
            EXPECT_EQ(read.status, 403);
            // The raw text is searched rather than a parsed field, so the value is found wherever
            // in the answer it might stand, an error message included.
            EXPECT_EQ(read.text.find("900"), std::string::npos) << "the owner's coins leaked: " << read.text;
        }
    }
    // The owner's own token with the other's id in the body is refused as well.
    auto claimed = Save(owner, {{"userId", other.userId}, {"score", 5}});
    EXPECT_EQ(claimed.status, 403);

    auto kept = Get(DocumentPath(owner.userId), Bearer(owner.token));
    ASSERT_EQ(kept.status, 200);
    auto expected = original;
    // A document read back carries its userId, which the saved one did not, so it is added before
    // the two are compared whole. Any field the refused writes had changed or added would break
    // the equality.
    expected["userId"] = owner.userId;
    EXPECT_EQ(kept.body, expected);
    // The fourth case wrote to this path with the owner's id in its body. A 404 here shows that
    // the refusal came before a document was created.
    EXPECT_EQ(Get(DocumentPath(other.userId), Bearer(other.token)).status, 404)
        << "no document was made for the other";
}

TEST_P(SecurityTest, RequestsWithoutAGoodTokenAreRefusedWith401) {
    // Three players are needed because revoking and rotating each use up a token, while the
    // owner's must stay good for the altered copies and for the last check.
    Player owner = SignUp();
    Player revoked = SignUp();
    ASSERT_EQ(Post("/v1/auth/revoke", "", Bearer(revoked.token)).status, 204);
    Player rotated = SignUp();
    auto fresh = Post("/v1/auth/rotate", "", Bearer(rotated.token));
    ASSERT_EQ(fresh.status, 200);
    EXPECT_EQ(fresh.body["userId"], rotated.userId);
    EXPECT_NE(fresh.body["token"], rotated.token);

    std::string altered = owner.token;
    // Swapping to 'B' when the character is already 'A', and to 'A' otherwise, guarantees a
    // change. Always writing 'A' would now and then leave a valid token and make the test fail at
    // random.
    altered[5] = altered[5] == 'A' ? 'B' : 'A';
    const std::vector<std::pair<std::string, httplib::Headers>> cases = {
        {"no header", {}},
        {"empty bearer", {{"Authorization", "Bearer "}}},
        {"not base64", {{"Authorization", "Bearer " + std::string(43, '*')}}},
        {"too short", {{"Authorization", "Bearer " + owner.token.substr(1)}}},
        {"another scheme", {{"Authorization", "Basic " + owner.token}}},
        {"one character changed", Bearer(altered)},
        {"revoked", Bearer(revoked.token)},
        {"replaced by a rotation", Bearer(rotated.token)},
        {"the user id as a token", Bearer(owner.userId)},
    };
    // Each header set goes to seven routes, reads and writes alike, so a route that was registered
    // without the token check shows up by itself. The trace gives the case's label.
    for (const auto& [what, headers] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(Get("/v1/users/me", headers).status, 401);
        EXPECT_EQ(Get(DocumentPath(owner.userId), headers).status, 401);
        EXPECT_EQ(Put(DocumentPath(owner.userId), R"({"score":1})", headers).status, 401);
        EXPECT_EQ(Get("/v1/ranking", headers).status, 401);
        EXPECT_EQ(Get("/v1/ranking/place?by=score", headers).status, 401);
        EXPECT_EQ(Get("/v1/ranking/count?by=boss&above=0", headers).status, 401);
        EXPECT_EQ(Post("/v1/events", R"({"events":[]})", headers).status, 401);
    }
    // These two show that the 401s above came from the headers: the same route answers 200 for the
    // token the rotation issued and for the owner's untouched one.
    EXPECT_EQ(Get("/v1/users/me", Bearer(fresh.body["token"].get<std::string>())).status, 200);
    EXPECT_EQ(Get("/v1/users/me", Bearer(owner.token)).status, 200);
}

TEST_P(SecurityTest, TokensAreNotInTheStoreInClear) {
    std::vector<std::string> tokens;
    std::string someUser;
    for (int i = 0; i < 3; ++i) {
        Player player = SignUp();
        someUser = player.userId;
        tokens.push_back(player.token);
        ASSERT_EQ(Save(player, {{"name", "p"}, {"score", 10 + i}}).status, 200);
    }
    // Rotating adds a fourth token to look for, so both ways of obtaining one, sign-up and
    // rotation, are covered, and so is the token that was replaced.
    auto rotated = Post("/v1/auth/rotate", "", Bearer(tokens[0]));
    ASSERT_EQ(rotated.status, 200);
    tokens.push_back(rotated.body["token"]);

    const std::string contents = testStore_->Contents();
    // A search that finds nothing also passes on an empty or unreadable dump. Finding a user id
    // that must be stored proves that the dump holds the data before the absence of tokens is
    // taken to mean anything.
    ASSERT_NE(contents.find(someUser), std::string::npos) << "the search did not see the store";
    for (const auto& token : tokens) {
        EXPECT_EQ(contents.find(token), std::string::npos) << "a token is in the store in clear";
        // The first 16 characters are looked for as well, which catches a token stored cut short.
        // When only this check fails, a part was kept and not the whole.
        EXPECT_EQ(contents.find(token.substr(0, 16)), std::string::npos) << "part of a token is in the store";
    }
}

TEST_P(SecurityTest, HostileNamesAreStoredAndReadBackUnchanged) {
    // The list mixes SQL quoting and comments, placeholder and format characters, text outside
    // ASCII including right-to-left script, and the empty name. Each must come back the same,
    // neither escaped twice nor trimmed.
    const std::vector<std::string> names = {
        "'; DROP TABLE documents; --",
        "Robert'); DELETE FROM users; --",
        "\" OR 1=1 --",
        "?1 $1 %s %n {} \\",
        "x' || (SELECT token_hash FROM users LIMIT 1) || '",
        "名前 🚢 <script>",
        "Zoë · Ĳsbrand — ñ",
        "مرحبا",
        "",
    };
    std::vector<Player> players;
    for (size_t i = 0; i < names.size(); ++i) {
        Player player = SignUp();
        SCOPED_TRACE(names[i]);
        // Scores fall by one per player, from 100 for the first to 92 for the ninth, so the
        // ranking by score must list them in sign-up order. The loop further down relies on this
        // to compare entry i with names[i].
        ASSERT_EQ(Save(player, {{"name", names[i]}, {"score", 100 - static_cast<int>(i)}}).status, 200);
        auto read = Get(DocumentPath(player.userId), Bearer(player.token));
        ASSERT_EQ(read.status, 200);
        EXPECT_EQ(read.body["name"], names[i]);
        players.push_back(player);
    }
    auto ranking = Get("/v1/ranking?by=score", Bearer(players[0].token));
    ASSERT_EQ(ranking.status, 200);
    // This must be an ASSERT: the loop below indexes entries by position, and with fewer entries
    // it would compare against elements that are not there.
    ASSERT_EQ(ranking.body["entries"].size(), names.size()) << "every table and row is still there";
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(ranking.body["entries"][i]["name"], names[i]);
        EXPECT_EQ(ranking.body["entries"][i]["userId"], players[i].userId);
    }
}

TEST_P(SecurityTest, TheRankingShowsOnlyIdNameScoreAndBoss) {
    Player player = SignUp();
    ASSERT_EQ(
        Save(player, {{"name", "rich"}, {"score", 5}, {"boss", 1}, {"coin", 123456}, {"ship2", 4}}).status,
        200);
    for (const char* by : {"score", "boss"}) {
        // The reader is a new player on each pass, so the ranking is seen through someone else's
        // token. That player saves no document and therefore adds no entry, which keeps the
        // expected size at 1.
        auto ranking = Get(std::string("/v1/ranking?by=") + by, Bearer(SignUp().token));
        ASSERT_EQ(ranking.status, 200);
        ASSERT_EQ(ranking.body["entries"].size(), 1u);
        nlohmann::json expected = {{"userId", player.userId}, {"name", "rich"}, {"score", 5}, {"boss", 1}};
        // Comparing the whole object, not field by field, makes an extra key such as coin or ship2
        // fail the test.
        EXPECT_EQ(ranking.body["entries"][0], expected);
        EXPECT_EQ(ranking.text.find("123456"), std::string::npos);
    }
}

TEST_P(SecurityTest, MalformedDocumentsAreRefusedNamingTheField) {
    Player player = SignUp();
    // This document is the yardstick for the end of the test: after all the refusals its name and
    // score must be unchanged.
    ASSERT_EQ(Save(player, {{"name", "kept"}, {"score", 9}}).status, 200);
    struct Case {
        std::string body;
        int status;
        std::string mentions;
    };
    const std::vector<Case> cases = {
        {"not json", 400, "not JSON"},
        {"{\"name\": \"a\"", 400, "not JSON"},
        {"[1, 2]", 400, "object"},
        {"\"score\"", 400, "object"},
        {R"({"score": "12"})", 400, "\"score\""},
        {R"({"score": -1})", 400, "\"score\""},
        {R"({"boss": 2147483648})", 400, "\"boss\""},
        {R"({"coin": 1.5})", 400, "\"coin\""},
        {R"({"ship5": true})", 400, "\"ship5\""},
        {R"({"ship6": 1})", 400, "\"ship6\""},
        {R"({"score": 1, "token_hash": "x"})", 400, "\"token_hash\""},
        {R"({"name": 12})", 400, "\"name\""},
        {R"({"name": "a\u0000b"})", 400, "\"name\""},
        {R"({"name": "line\nbreak"})", 400, "\"name\""},
        {R"({"name": "next\u0085line"})", 400, "\"name\""},
        {R"({"name": "csi\u009b"})", 400, "\"name\""},
        {R"({"name": "para\u2028graph"})", 400, "\"name\""},
        {R"({"name": "para\u2029graph"})", 400, "\"name\""},
        {R"({"name": "evil\u202ereversed"})", 400, "\"name\""},
        {R"({"name": "isolate\u2066x\u2069"})", 400, "\"name\""},
        {R"({"name": "mark\u200fx"})", 400, "\"name\""},
        {R"({"name": "zero\u200bwidth"})", 400, "\"name\""},
        {R"({"name": "joiner\u200d"})", 400, "\"name\""},
        {R"({"name": "\ufeffbom"})", 400, "\"name\""},
        {"{\"name\": \"" + std::string(65, 'n') + "\"}", 400, "\"name\""},
        {"{\"name\": \"\xff\xfe\"}", 400, "not JSON"},
        {"{\"name\": \"" + std::string(5000, 'n') + "\"}", 413, "4096"},
        {"{\"a\":" + std::string(2000, '[') + std::string(2000, ']') + "}", 400, ""},
    };
    for (const auto& c : cases) {
        // The trace is cut to 60 characters because some bodies run to thousands.
        SCOPED_TRACE(c.body.substr(0, 60));
        auto answer = Put(DocumentPath(player.userId), c.body, Bearer(player.token));
        EXPECT_EQ(answer.status, c.status) << answer.text;
        // An empty mentions is found at position 0 of any string, so for the nested arrays only
        // the status is really tested.
        EXPECT_NE(answer.body.value("error", "").find(c.mentions), std::string::npos) << answer.text;
    }
    // Some refused bodies also hold a valid field, such as score 1 beside token_hash. Had the
    // server applied the good part before refusing, the score would now be 1 instead of 9.
    auto kept = Get(DocumentPath(player.userId), Bearer(player.token));
    EXPECT_EQ(kept.body["name"], "kept");
    EXPECT_EQ(kept.body["score"], 9);
}

TEST_P(SecurityTest, MalformedAndOversizedEventBatchesAreRefused) {
    Player player = SignUp();
    // Builds an event with only uuid, kind and name, so that the uuid passed in is all that
    // differs between events.
    auto event = [](const std::string& uuid) {
        return nlohmann::json{{"uuid", uuid}, {"kind", "analytics"}, {"name", "game_over"}};
    };
    // The 501 events get distinct uuids, the counter padded to twelve digits (7 becomes
    // 000000000007), so no repeat can be the cause of the refusal. They take up roughly 43 KB, far
    // from the size that earns a 413, which leaves their number as the reason.
    nlohmann::json tooMany = {{"events", nlohmann::json::array()}};
    for (int i = 0; i < 501; ++i) {
        tooMany["events"].push_back(event(fmt::format("00000000-0000-4000-8000-{:012}", i)));
    }
    struct Case {
        std::string body;
        int status;
        std::string mentions;
    };
    // Where a batch holds several events the error must name the position: the second batch has a
    // sound event first and the number 5 after it, so events[1] is expected. The last body is
    // 1100000 spaces, more than 1 MiB (1048576), and is to be refused for its size.
    const std::vector<Case> cases = {
        {"{}", 400, "\"events\""},
        {R"({"events": {}})", 400, "\"events\""},
        {nlohmann::json{{"events", {event("not-a-uuid")}}}.dump(), 400, "events[0]: field \"uuid\""},
        {nlohmann::json{{"events", {event("00000000-0000-4000-8000-000000000001"), 5}}}.dump(), 400,
         "events[1]"},
        {R"({"events":[{"uuid":"00000000-0000-4000-8000-000000000001","kind":"mail","name":"x"}]})", 400,
         "\"kind\""},
        {R"({"events":[{"uuid":"00000000-0000-4000-8000-000000000001","kind":"analytics","name":"a b"}]})",
         400, "\"name\""},
        {R"({"events":[{"uuid":"00000000-0000-4000-8000-000000000001","kind":"analytics","name":"a","params":{"k":[1]}}]})",
         400, "\"params\""},
        {R"({"events":[{"uuid":"00000000-0000-4000-8000-000000000001","kind":"analytics","name":"a","user":"x"}]})",
         400, "\"user\""},
        {tooMany.dump(), 400, "500"},
        {std::string(1100000, ' '), 413, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 80));
        auto answer = Post("/v1/events", c.body, Bearer(player.token));
        EXPECT_EQ(answer.status, c.status) << answer.text.substr(0, 200);
        // The oversized body has no expected text, and skipping the lookup means its answer need
        // not be a JSON object; value() throws on anything else.
        if (!c.mentions.empty()) {
            EXPECT_NE(answer.body.value("error", "").find(c.mentions), std::string::npos) << answer.text;
        }
    }
    // Counting through the store itself, from time 0, does not depend on what the server answered.
    // The batch with a sound event before the 5 is the one that would leave a trace if events were
    // stored one at a time.
    int exported = 0;
    store_->ExportEvents(0, [&](const StoredEvent&) { ++exported; });
    EXPECT_EQ(exported, 0) << "a refused batch stores nothing, not even its sound events";
}

TEST_P(SecurityTest, AClientOverItsRateIsAnswered429WithRetryAfter) {
    auto settings = DefaultSettings();
    // With a burst of 3, the first three of the six requests are admitted at once and the rest
    // depend on the refill. Settings take effect through Start, so they must be complete before it
    // is called.
    settings.rateLimit = 1;
    settings.rateBurst = 3;
    Start(settings);
    int admitted = 0;
    Answer refused;
    for (int i = 0; i < 6; ++i) {
        auto answer = Get("/v1/config");
        if (answer.status == 200) {
            ++admitted;
        } else {
            // Keeps the last answer that was not 200. Its status and headers are checked after the
            // loop, so a run without any refusal fails there.
            refused = answer;
        }
    }
    EXPECT_GE(admitted, 3);
    EXPECT_LE(admitted, 4);  // one more may trickle in during a slow run
    EXPECT_EQ(refused.status, 429);
    auto retry = refused.headers.find("Retry-After");
    ASSERT_NE(retry, refused.headers.end());
    EXPECT_GE(std::stoi(retry->second), 1);
    // Asked right after the bucket ran dry, when a limited route would most likely still be
    // refused.
    EXPECT_EQ(Get("/healthz").status, 200) << "health checks are not rate limited";
}

TEST_P(SecurityTest, EachPlayerHasItsOwnRateAndOneAddressSharesAnother) {
    // Both players sign up before the tight limits are started, so that the sign-ups do not use up
    // any of the small bursts. Their tokens stay good across each Start.
    Player a = SignUp(), b = SignUp();
    // Saves, so that a refused request leaves a body behind on the kept-alive connection,
    // which must not be read as the next request.
    auto statuses = [&](const Player& player, int count) {
        std::vector<int> got;
        for (int i = 0; i < count; ++i) got.push_back(Save(player, {{"name", "n"}, {"score", i + 1}}).status);
        return got;
    };
    auto settings = DefaultSettings();
    // A rate this low refills next to nothing while the test runs, so exact sequences can be
    // expected here instead of a range.
    settings.rateLimit = 0.01;
    settings.rateBurst = 2;
    Start(settings);
    EXPECT_EQ(statuses(a, 3), (std::vector<int>{200, 200, 429}));
    EXPECT_EQ(statuses(b, 3), (std::vector<int>{200, 200, 429})) << "b is not held back by a";

    // Starting again from the defaults puts the per-player limit back, so that the address limit
    // alone can cause a refusal. Its burst of 3 is spent by two saves of a and one of b, and b's
    // second save is the fourth.
    settings = DefaultSettings();
    settings.addressRateLimit = 0.01;
    settings.addressRateBurst = 3;
    Start(settings);
    EXPECT_EQ(statuses(a, 2), (std::vector<int>{200, 200}));
    EXPECT_EQ(statuses(b, 2), (std::vector<int>{200, 429})) << "one address shares its limit";
}

TEST_P(SecurityTest, TheRoutesRefuseOversizedEncodedAndSmuggledBodiesAndAnswerPipelinedRequests) {
    Player player = SignUp();
    const std::string auth = "Authorization: Bearer " + player.token + "\r\n";
    // Ends after the Authorization line, without the blank line that closes the headers, so that
    // each use can add its own headers before the body.
    const std::string save = "PUT " + DocumentPath(player.userId) + " HTTP/1.1\r\nHost: t\r\n" + auth;
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    // The chunk size 100000 is hexadecimal, 1048576 bytes or exactly 1 MiB, and the one-byte chunk
    // after it goes past the limit. No length is announced, so the server can only find out by
    // counting as it reads. The last case gives two contradictory ways to tell where the body ends
    // and must be refused instead of choosing one.
    const std::vector<Case> cases = {
        {"a chunked batch past 1 MiB",
         "POST /v1/events HTTP/1.1\r\nHost: t\r\n" + auth + "Transfer-Encoding: chunked\r\n\r\n100000\r\n" +
             std::string(1 << 20, ' ') + "\r\n1\r\n \r\n0\r\n\r\n",
         413},
        {"a gzip document", save + "Content-Encoding: gzip\r\nContent-Length: 2\r\n\r\n{}", 415},
        {"a length with chunked", save + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n",
         400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own connection, since the server is expected to close it after
        // refusing.
        RawClient client(server_->Port());
        client.Send(c.request);
        auto answer = client.Read();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, c.status) << answer->body;
        // After a refusal, unread bytes of the body may still be on the connection. Closing it
        // keeps them from being taken for the start of another request.
        EXPECT_TRUE(client.ClosedWithin(std::chrono::seconds(3)));
    }

    RawClient client(server_->Port());
    const std::string body = R"({"score":7})";
    // Three requests go out in a single send: the save, a read of the same document and the
    // player's place. The server must cut them apart by the save's Content-Length, 11 for this
    // body, and keep what follows for the next request.
    client.Send(save + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body + "GET " +
                DocumentPath(player.userId) + " HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n" +
                "GET /v1/ranking/place HTTP/1.1\r\nHost: t\r\n" + auth + "\r\n");
    // The answers must come in the order of the requests. The read already shows score 7, so the
    // save was finished before the read was handled, and place 1 follows because no other player
    // is here.
    for (const char* expected : {"\"score\":7", "\"score\":7", "\"place\":1"}) {
        auto answer = client.Read();
        ASSERT_TRUE(answer) << expected;
        EXPECT_EQ(answer->status, 200);
        EXPECT_NE(answer->body.find(expected), std::string::npos) << answer->body;
    }
    auto found = Get(DocumentPath(player.userId), Bearer(player.token));
    EXPECT_EQ(found.body.value("score", 0), 7) << "nothing of the refused requests was stored";
}

TEST_P(SecurityTest, AMadeUpTokenGetsNoOtherBucketThanNoToken) {
    auto settings = DefaultSettings();
    settings.rateLimit = 0.01;
    settings.rateBurst = 3;
    Start(settings);
    int created = 0;
    for (int i = 0; i < 8; ++i) {
        // Each pass sends a different token, 43 times 'A', then 43 times 'B' and so on up to 'H'.
        // If buckets were chosen by the token as sent, all eight sign-ups would pass; sharing the
        // address's burst of 3 lets three through.
        std::string madeUp(43, static_cast<char>('A' + i));
        created += Post("/v1/users", "", Bearer(madeUp)).status == 201 ? 1 : 0;
    }
    EXPECT_EQ(created, 3) << "sign-ups with invented tokens share the address's bucket";
}

TEST_P(SecurityTest, APlayersEventsAreLimitedPerHourAndTheirUuidsAreItsOwn) {
    auto settings = DefaultSettings();
    settings.eventsPerHour = 10;
    Start(settings);
    Player a = SignUp(), b = SignUp();
    // Makes a batch of count events numbered upwards from from. The uuids depend on nothing but
    // the number, so calling it again with the same range repeats the same uuids on purpose.
    auto batch = [](int from, int count) {
        nlohmann::json events = nlohmann::json::array();
        for (int i = from; i < from + count; ++i) {
            events.push_back({{"uuid", fmt::format("6f1c2d3e-0000-4000-8000-{:012}", i)},
                              {"kind", "analytics"},
                              {"name", "stage_start"}});
        }
        return nlohmann::json{{"events", events}}.dump();
    };
    EXPECT_EQ(Post("/v1/events", batch(0, 8), Bearer(a.token)).status, 200);
    // 8 already stored plus 3 makes 11, over the quota of 10, so the whole batch is refused and
    // not just its last event. The batch of 2 that follows fits exactly, which shows that the
    // refused one used up none of the quota.
    auto over = Post("/v1/events", batch(8, 3), Bearer(a.token));
    EXPECT_EQ(over.status, 429) << over.text;
    EXPECT_TRUE(over.headers.count("Retry-After"));
    EXPECT_EQ(Post("/v1/events", batch(8, 2), Bearer(a.token)).status, 200) << "what is left of the hour";
    // These are the uuids a has already used. Were uuids unique across players, they would count
    // as repeats and stored would fall short of 8.
    EXPECT_EQ(Post("/v1/events", batch(0, 8), Bearer(b.token)).body.value("stored", 0), 8)
        << "another player has its own quota, and its own uuids";
    int exported = 0;
    store_->ExportEvents(0, [&](const StoredEvent&) { ++exported; });
    // 8 + 2 events of a and 8 of b; the refused batch of 3 added none.
    EXPECT_EQ(exported, 18);
}

TEST_P(SecurityTest, OnlyATrustedProxySaysWhoTheClientIs) {
    auto settings = DefaultSettings();
    settings.rateLimit = 0.01;
    settings.rateBurst = 1;
    ASSERT_TRUE(settings.trustedProxies.Add("127.0.0.0/8"));
    Start(settings);
    // The order of the cases matters, as they share the buckets of one running server: with a
    // burst of 1, an address gets one sign-up and is refused from then on. The third and fourth
    // rows are 429 only because the first spent the bucket of 198.51.100.7.
    const struct {
        const char* forwardedFor;
        int status;
    } cases[] = {
        {"198.51.100.7", 201},               // a first client behind the proxy
        {"198.51.100.8", 201},               // another one has its own bucket
        {"198.51.100.7", 429},               // the first one again
        {"203.0.113.1, 198.51.100.7", 429},  // what the client itself wrote before is not believed
        {"198.51.100.9, 127.0.0.5", 201},    // hops of ours are passed over
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.forwardedFor);
        EXPECT_EQ(Post("/v1/users", "", {{"X-Forwarded-For", c.forwardedFor}}).status, c.status);
    }
    // A proxy that adds a line of its own below the client's: the nearest hop counts.
    EXPECT_EQ(
        Post("/v1/users", "", {{"X-Forwarded-For", "203.0.113.50"}, {"X-Forwarded-For", "198.51.100.7"}})
            .status,
        429);

    auto untrusted = DefaultSettings();
    untrusted.rateLimit = 0.01;
    untrusted.rateBurst = 1;
    ASSERT_TRUE(untrusted.trustedProxies.Add("10.0.0.0/8"));
    Start(untrusted);
    EXPECT_EQ(Post("/v1/users", "", {{"X-Forwarded-For", "198.51.100.1"}}).status, 201);
    EXPECT_EQ(Post("/v1/users", "", {{"X-Forwarded-For", "198.51.100.2"}}).status, 429)
        << "a peer that is no proxy of ours cannot choose its bucket";
}

/// A store whose disk is full: every write fails for want of space, reads go on.
class FullDiskStore : public Store {
public:
    // Only a reference is kept: the inner store must outlive this one, and what is written through
    // either is seen by both.
    explicit FullDiskStore(Store& inner) : inner_(inner) {}
    // Starts out full, so anything a test needs in the store has to be put there through the inner
    // store or after clearing this flag.
    bool full = true;
    bool away = false;  // not answering at all: even a token cannot be looked up

    std::vector<int> Migrate() override { return inner_.Migrate(); }
    int SchemaVersion() override { return inner_.SchemaVersion(); }
    void CreateUser(const std::string& userId, const std::string& tokenHash, int64_t now) override {
        // Refusing comes before the inner call, here and in the other methods that use Refuse, so
        // a refused write leaves the inner store untouched.
        Refuse();
        inner_.CreateUser(userId, tokenHash, now);
    }
    std::optional<std::string> FindUser(const std::string& tokenHash) override {
        // Only the token lookup looks at away. That is enough to stop a request that carries a
        // token before it gets to its own work.
        if (away) throw StoreError("the store is away");
        return inner_.FindUser(tokenHash);
    }
    bool RotateToken(const std::string& oldHash, const std::string& newHash) override {
        Refuse();
        return inner_.RotateToken(oldHash, newHash);
    }
    bool RevokeToken(const std::string& tokenHash) override { return inner_.RevokeToken(tokenHash); }
    std::optional<Document> ReadDocument(const std::string& userId) override {
        return inner_.ReadDocument(userId);
    }
    void WriteDocument(const std::string& userId, const Document& document, int64_t now) override {
        Refuse();
        inner_.WriteDocument(userId, document, now);
    }
    Document WriteDocumentKeepingValues(const std::string& userId, const Document& document,
                                        int64_t now) override {
        Refuse();
        return inner_.WriteDocumentKeepingValues(userId, document, now);
    }
    bool IssueTicket(const PlayTicket& ticket, int maxOpen) override {
        Refuse();
        return inner_.IssueTicket(ticket, maxOpen);
    }
    std::optional<PlayTicket> FindTicket(const std::string& playId) override {
        return inner_.FindTicket(playId);
    }
    std::optional<PlayOutcome> UseTicket(const std::string& playId, const std::string& userId,
                                         const std::string& digest, int32_t score, int32_t boss,
                                         const std::string& record, const std::string& replayId,
                                         int64_t now) override {
        Refuse();
        return inner_.UseTicket(playId, userId, digest, score, boss, record, replayId, now);
    }
    std::optional<std::string> BestReplayId(const std::string& userId) override {
        return inner_.BestReplayId(userId);
    }
    std::optional<std::string> ReadReplay(const std::string& replayId) override {
        return inner_.ReadReplay(replayId);
    }
    std::vector<RankingEntry> Ranking(RankingField field, int limit) override {
        return inner_.Ranking(field, limit);
    }
    std::optional<RankingPlace> Place(RankingField field, const std::string& userId) override {
        return inner_.Place(field, userId);
    }
    int64_t CountAbove(RankingField field, int64_t value) override { return inner_.CountAbove(field, value); }
    std::map<std::string, std::string> ConfigValues() override { return inner_.ConfigValues(); }
    void SetConfig(const std::string& key, const std::string& value, int64_t now) override {
        inner_.SetConfig(key, value, now);
    }
    size_t AddEvents(const std::string& userId, const std::vector<AnalyticsEvent>& events,
                     int64_t now) override {
        Refuse();
        return inner_.AddEvents(userId, events, now);
    }
    void ExportEvents(int64_t since, const std::function<void(const StoredEvent&)>& sink) override {
        inner_.ExportEvents(since, sink);
    }
    // Passed on even while full is set, so a server that reports itself not ready cannot have
    // learned it from a failing ping; it has to remember the refused write.
    void Ping() override { inner_.Ping(); }

private:
    void Refuse() const {
        if (full) throw StoreFullError("database or disk is full");
    }
    Store& inner_;
};

TEST_P(SecurityTest, AFullDiskIsReported507AndTheServerIsNotReadyUntilAWriteSucceeds) {
    // The sign-up goes through the fixture's own server into the real store. The second server,
    // started below on top of the wrapper, then knows the token although it could not have created
    // the user itself.
    Player player = SignUp();
    FullDiskStore disk(*store_);
    // Declared after disk, so it is destroyed before the store it uses.
    RunningServer server(disk, DefaultSettings());
    httplib::Client client("127.0.0.1", server.Port());
    auto saved =
        client.Put(DocumentPath(player.userId), Bearer(player.token), R"({"score": 3})", "application/json");
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 507) << saved->body;
    EXPECT_NE(saved->body.find("disk is full"), std::string::npos);
    auto ready = client.Get("/readyz");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->status, 503) << "a load balancer sends writes elsewhere";
    // 404 is the right answer for a read that works: the refused save left no document. A 507 or
    // 503 would mean that the full disk stops reads too.
    EXPECT_EQ(client.Get(DocumentPath(player.userId), Bearer(player.token))->status, 404) << "reads go on";

    disk.full = false;
    // The save has to come before the readiness check below, because clearing the flag alone tells
    // the server nothing; a write that succeeds does.
    EXPECT_EQ(
        client.Put(DocumentPath(player.userId), Bearer(player.token), R"({"score": 3})", "application/json")
            ->status,
        200);
    EXPECT_EQ(client.Get("/readyz")->status, 200);

    // full is already false here, so the 503 can only come from the failed token lookup.
    disk.away = true;
    auto away = client.Get("/v1/users/me", Bearer(player.token));
    ASSERT_TRUE(away);
    EXPECT_EQ(away->status, 503) << "a store away while the token is looked up is no internal error";
    EXPECT_EQ(away->get_header_value("Retry-After"), "1");
}

INSTANTIATE_TEST_SUITE_P(Stores, SecurityTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreName);

// A store that really runs out of room (its file capped where it stands): only SQLite's can be
// made full from a test, PostgreSQL's disk is the cluster's.
class FullStoreTest : public ServerTest {};

TEST_P(FullStoreTest, AStoreOutOfRoomAnswers507AndIsNotReadyUntilAWriteGoesThroughAgain) {
    Player player = SignUp();
    ASSERT_EQ(Save(player, {{"name", "kept"}, {"score", 5}}).status, 200);
    // Casting a reference throws std::bad_cast if the store is of another kind, so this suite can
    // only be instantiated for SQLite.
    auto& file = dynamic_cast<SqliteStore&>(*store_);
    file.CapPages(1);  // kept at the pages the file holds now

    // Sign-ups fill what room is left in those pages, then one needs a page more.
    Answer full;
    // Stops at the first 507. The bound of 5000 keeps a cap that has no effect from looping
    // forever, and the ASSERT after the loop then reports it.
    for (int i = 0; i < 5000 && full.status != 507; ++i) {
        full = Post("/v1/users", "");
        ASSERT_TRUE(full.status == 201 || full.status == 507) << full.status << " " << full.text;
    }
    ASSERT_EQ(full.status, 507) << "the capped store never filled up";
    EXPECT_NE(full.text.find("disk is full"), std::string::npos) << full.text;
    EXPECT_EQ(Get("/readyz").status, 503) << "a load balancer sends the writes elsewhere";
    EXPECT_EQ(Post("/v1/users", "").status, 507) << "still full";
    auto read = Get(DocumentPath(player.userId), Bearer(player.token));
    ASSERT_EQ(read.status, 200) << "reads go on: " << read.text;
    EXPECT_EQ(read.body.value("name", ""), "kept");
    // The read just above succeeded, and readiness must not come back because of it, or writes
    // would be sent here again while the store is still full.
    EXPECT_EQ(Get("/readyz").status, 503) << "a read is no sign that writes go through again";

    file.CapPages(0);
    // A sign-up is the write that makes the server ready again, so it must stand before the
    // readiness check that follows.
    EXPECT_EQ(Post("/v1/users", "").status, 201);
    EXPECT_EQ(Get("/readyz").status, 200) << "ready once a write succeeds";
    EXPECT_EQ(Save(player, {{"name", "again"}, {"score", 6}}).status, 200);
    EXPECT_EQ(Get(DocumentPath(player.userId), Bearer(player.token)).body.value("score", 0), 6);
}

// A suite of its own, apart from SecurityTest, is what allows these tests to run on one kind of
// store while the others run on both.
INSTANTIATE_TEST_SUITE_P(Sqlite, FullStoreTest, testing::Values(StoreKind::Sqlite), StoreName);

}  // namespace
}  // namespace tovira::server::test
