// Places and counts come from the counts kept beside the documents: they must agree with a
// count of every document, whichever server process wrote them, and after the schema change
// that builds the counts from documents already there.
#include <random>

#include "tests/server/ServerFixture.h"

namespace tovira::server::test {
namespace {

using RankingStoreTest = ServerTest;

/// What the store should answer, counted the slow way from what the test wrote.
struct Model {
    std::map<std::string, std::optional<int32_t>> scores;

    int64_t Above(int64_t value) const {
        int64_t count = 0;
        for (const auto& [user, score] : scores) count += score && *score > value ? 1 : 0;
        return count;
    }
};

void ExpectAgreement(Store& store, const Model& model) {
    for (int64_t above :
         {int64_t{-99999999999}, int64_t{-1}, int64_t{0}, int64_t{1}, int64_t{4}, int64_t{5}, int64_t{6},
          int64_t{999}, int64_t{2147483646}, int64_t{2147483647}, int64_t{2147483648}, int64_t{1} << 50}) {
        EXPECT_EQ(store.CountAbove(RankingField::Score, above), model.Above(above)) << "above " << above;
    }
    for (const auto& [user, score] : model.scores) {
        auto place = store.Place(RankingField::Score, user);
        if (!score || *score <= 0) {
            EXPECT_FALSE(place) << user;
            continue;
        }
        ASSERT_TRUE(place) << user;
        EXPECT_EQ(place->value, *score);
        EXPECT_EQ(place->ahead, model.Above(*score)) << user;
    }
}

/// A read by token, by a caller that must not wait first when `hurried` (the answer it gives,
/// if any, must be as right), else by one that may.
TokenRead ByToken(Store& store, const std::string& hash, std::optional<int64_t> above, bool hurried) {
    for (bool mayWait : {false, true}) {
        if (!mayWait && !hurried) continue;
        TokenRead read = above ? store.CountForToken(hash, RankingField::Score, *above, mayWait)
                               : store.PlaceOfToken(hash, RankingField::Score, mayWait);
        if (read.done) return read;
    }
    ADD_FAILURE() << "a caller that may wait got no answer";
    return {};
}

TEST_P(RankingStoreTest, PlacesAndCountsAgreeWithEveryDocumentWhicheverProcessWroteThem) {
    auto second = testStore_->Open();  // another server over the same store
    Model model;
    std::mt19937 random(7);
    // Few values, so that ties, repeats and values leaving the field are common; the extremes
    // of the range are there too.
    const std::vector<std::optional<int32_t>> values = {std::nullopt, 0,          1,         5, 5,
                                                        999,          2147483646, 2147483647};
    std::vector<std::string> users;
    for (int i = 0; i < 12; ++i) {
        users.push_back(fmt::format("{:032x}", i + 1));
        store_->CreateUser(users.back(), fmt::format("hash{}", i), 1);
    }
    for (int step = 0; step < 200; ++step) {
        const size_t who = random() % users.size();
        const auto& user = users[who];
        Document document;
        document.score = values[random() % values.size()];
        document.boss = values[random() % values.size()];
        (step % 3 ? *second : *store_).WriteDocument(user, document, step);
        model.scores[user] = document.score;
        // Both servers answer right after every write, whichever made it: what either holds
        // in memory follows the other's writes at once.
        for (Store* server : {store_.get(), second.get()}) {
            EXPECT_EQ(server->CountAbove(RankingField::Score, 4), model.Above(4)) << "step " << step;
            auto place = server->Place(RankingField::Score, user);
            ASSERT_EQ(place.has_value(), document.score > 0) << "step " << step;
            if (place) {
                EXPECT_EQ(place->ahead, model.Above(*document.score)) << "step " << step;
            }
            // The same read as a player's request makes it: by its token, with the token's check.
            const std::string hash = fmt::format("hash{}", who);
            TokenRead mine = ByToken(*server, hash, std::nullopt, step % 2 == 0);
            EXPECT_EQ(mine.userId, user) << "step " << step;
            ASSERT_EQ(mine.place.has_value(), document.score > 0) << "step " << step;
            if (mine.place) {
                EXPECT_EQ(mine.place->value, *document.score);
                EXPECT_EQ(mine.place->ahead, model.Above(*document.score)) << "step " << step;
            }
            TokenRead count = ByToken(*server, hash, 4, step % 2 == 1);
            EXPECT_EQ(count.userId, user);
            EXPECT_EQ(count.count, model.Above(4)) << "step " << step;
        }
    }
    ExpectAgreement(*store_, model);
    ExpectAgreement(*second, model);
    // A token revoked through one server is refused by both at their next read.
    ASSERT_TRUE(second->RevokeToken("hash0"));
    for (Store* server : {store_.get(), second.get()}) {
        for (bool hurried : {false, true}) {
            EXPECT_FALSE(ByToken(*server, "hash0", std::nullopt, hurried).userId);
            EXPECT_FALSE(ByToken(*server, "hash0", 4, hurried).userId);
        }
    }
}

// A server that fell behind what the store keeps of the changes, or whose store went back to
// an older state, reads every count again instead of answering from what it had.
TEST_P(RankingStoreTest, AServerThatCannotFollowTheChangesReadsEveryCountAgain) {
    struct Case {
        const char* name;
        const char* sql;
        bool keepsDocuments;
    };
    const bool sqlite = GetParam() == StoreKind::Sqlite;
    const Case cases[] = {
        // What the servers do to the log now and then, done at once.
        {"the changes it missed were folded into the counts",
         sqlite
             ? "DELETE FROM rank_changes"
             : "WITH folded AS (DELETE FROM rank_changes RETURNING field, value, delta) "
               "INSERT INTO rank_counts SELECT field, value, sum(delta) FROM folded GROUP BY field, value "
               "ON CONFLICT (field, value) DO UPDATE SET players = rank_counts.players + excluded.players; "
               "UPDATE rank_trimmed SET below = pg_current_xact_id()::text::bigint",
         true},
        // A PostgreSQL database is restored with its servers stopped (see the server's README).
        {"the store was restored from an older backup",
         sqlite ? "DELETE FROM rank_changes; DELETE FROM rank_counts; DELETE FROM documents; "
                  "UPDATE rank_sequence SET seq = 0"
                : nullptr,
         false},
    };
    for (const auto& c : cases) {
        if (!c.sql) continue;
        SCOPED_TRACE(c.name);
        TestStore shared(GetParam());
        auto reader = shared.Open(), writer = shared.Open();
        Model model;
        for (int i = 0; i < 6; ++i) {
            std::string user = fmt::format("{:032x}", i + 1);
            writer->CreateUser(user, fmt::format("hash{}", i), 1);
            Document document;
            document.score = 10 + i;
            writer->WriteDocument(user, document, i);
            model.scores[user] = document.score;
            if (i == 2) {
                EXPECT_EQ(reader->CountAbove(RankingField::Score, 0), 3);  // it loads here
            }
        }
        shared.Execute(c.sql);
        if (!c.keepsDocuments) model.scores.clear();
        Document document;
        document.score = 12;
        writer->WriteDocument(fmt::format("{:032x}", 1), document, 9);
        model.scores[fmt::format("{:032x}", 1)] = 12;
        ExpectAgreement(*reader, model);
    }
}

TEST_P(RankingStoreTest, TheCountsAreBuiltFromTheDocumentsAStoreAlreadyHas) {
    Model model;
    for (int i = 0; i < 9; ++i) {
        std::string user = fmt::format("{:032x}", i + 1);
        store_->CreateUser(user, fmt::format("hash{}", i), 1);
        Document document;
        if (i != 4) document.score = std::vector<int32_t>{0, 3, 3, 8, 0, 2147483647, 1, 3, 8}[i];
        store_->WriteDocument(user, document, i);
        model.scores[user] = document.score;
    }
    // As a store of the schema before the counts: documents, and no counts.
    testStore_->Execute(
        "DROP TABLE rank_counts; DROP TABLE rank_changes; DROP TABLE IF EXISTS rank_sequence; "
        "DROP TABLE IF EXISTS rank_trimmed; DELETE FROM schema_migrations WHERE version = 5");
    auto upgraded = testStore_->Open();
    ExpectAgreement(*upgraded, model);
}

// PostgreSQL writers do not take turns: one that began first may commit after a later one, and
// a server that has read past the later one must still count the earlier when it commits.
TEST_P(RankingStoreTest, AWriteThatCommitsAfterALaterOneIsCountedWhenItCommits) {
    if (GetParam() == StoreKind::Sqlite) GTEST_SKIP() << "SQLite's writes take turns";
    auto writer = testStore_->Open();
    const std::string user = fmt::format("{:032x}", 1);
    writer->CreateUser(user, "hash", 1);
    EXPECT_EQ(store_->CountAbove(RankingField::Score, 400), 0);  // the reader has a point now

    // The slow writer's change, logged as every write logs its own, in a transaction held open.
    auto slow = testStore_->Connection();
    auto run = [&](const char* sql) {
        PGresult* result = PQexec(slow.get(), sql);
        EXPECT_EQ(PQresultStatus(result), PGRES_COMMAND_OK) << sql << ": " << PQresultErrorMessage(result);
        PQclear(result);
    };
    run("BEGIN");
    run("INSERT INTO rank_changes (xid, field, value, delta) VALUES (pg_current_xact_id(), 0, 500, 1)");

    Document later;
    later.score = 600;
    writer->WriteDocument(user, later, 2);
    EXPECT_EQ(store_->CountAbove(RankingField::Score, 400), 1) << "an open write is not counted";
    run("COMMIT");
    EXPECT_EQ(store_->CountAbove(RankingField::Score, 400), 2) << "the earlier write was lost";
    EXPECT_EQ(store_->CountAbove(RankingField::Score, 550), 1);
    auto place = store_->Place(RankingField::Score, user);
    ASSERT_TRUE(place);
    EXPECT_EQ(place->ahead, 0);
}

TEST_P(RankingStoreTest, AStoreOfANewerSchemaIsRefusedSayingSo) {
    testStore_->Execute("INSERT INTO schema_migrations (version, applied_at) VALUES (999, 0)");
    try {
        testStore_->Open();
        ADD_FAILURE() << "a newer schema was served as if current";
    } catch (const StoreError& error) {
        EXPECT_NE(std::string(error.what()).find("newer"), std::string::npos) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, RankingStoreTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreName);

}  // namespace
}  // namespace tovira::server::test
