/*
 * Checks the saves, reads, ranking queries and counts of a document database through its callback
 * interface, once for each harness type. Every test gets a fresh fixture and harness, and writes
 * as separate writers where it needs several documents. Rankings and counts are asked for as
 * writer 0, who must therefore see what the others wrote. The helpers wait for each callback with
 * Await, so one request has finished before the next begins.
 */
#pragma once

// The behaviour every document database promises, on the collection and fields the game
// uses. An implementation's test file defines a harness and instantiates the suite with it:
//
//   struct Harness {
//       // The database as writer `n` (0, 1, 2, …) sees it, and the id of the document that
//       // writer may write (a server lets each user write only its own document).
//       services::DocumentDatabase& As(int writer);
//       std::string IdOf(int writer);
//       void Break();       // from now on, no request can succeed
//       bool GoOffline();   // the database cannot be reached; false when there is no such state
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Local, DocumentDatabaseContract, LocalDatabaseHarness);

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Application.h"
#include "services/database/DocumentDatabase.h"
#include "tests/services/support/Await.h"

namespace tovira::testing {

template <class Harness>
class DocumentDatabaseContract : public ::testing::Test {
protected:
    using Db = services::DocumentDatabase;
    static constexpr const char* Collection = "Tovira";

    // The harness member is constructed before this body runs, so a harness must not need the
    // bound main thread in its own constructor.
    DocumentDatabaseContract() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~DocumentDatabaseContract() override { engine::Application::Reset(); }

    Db::WriteResult Replace(int writer, services::Fields fields) {
        return Await<Db::WriteResult>([&](auto done) {
            harness.As(writer).Replace(
                Collection, services::Document{harness.IdOf(writer), std::move(fields)}, std::move(done));
        });
    }
    // Asks the server unless told otherwise, so a local copy cannot hide a write that never
    // arrived.
    Db::GetResult Get(int writer, Db::Source source = Db::Source::Server) {
        return Await<Db::GetResult>([&](auto done) {
            harness.As(writer).Get(Collection, harness.IdOf(writer), source, std::move(done));
        });
    }
    Db::QueryResult Query(const std::string& field, int limit, Db::Source source = Db::Source::Server) {
        return Await<Db::QueryResult>([&](auto done) {
            harness.As(0).Query(Collection, {field, limit}, source, std::move(done));
        });
    }
    Db::CountResult CountAbove(const std::string& field, std::int64_t value,
                               Db::Source source = Db::Source::Server) {
        return Await<Db::CountResult>(
            [&](auto done) { harness.As(0).CountAbove(Collection, field, value, source, std::move(done)); });
    }
    /// Writer `n`'s record with this score and boss count.
    void Record(int writer, std::int64_t score, std::int64_t boss) {
        const auto written =
            Replace(writer, {{"name", "p" + std::to_string(writer)}, {"score", score}, {"boss", boss}});
        // An ASSERT returns only from this helper. The calling test is marked as failed but goes
        // on with its next line.
        ASSERT_TRUE(written.succeeded) << written.error;
    }
    std::vector<std::string> Ids(const Db::QueryResult& result) {
        std::vector<std::string> ids;
        for (const auto& document : result.documents) ids.push_back(document.id);
        return ids;
    }
    // Ten fields: a text and nine integers, with ship0 and ship1 at 1 and the other four at 0. The
    // integers are spelled as std::int64_t so that they have the type a Value holds, which matters
    // when the fields read back are compared for equality.
    static services::Fields FullRecord() {
        services::Fields fields{{"name", "あおい"},
                                {"score", std::int64_t{1234}},
                                {"boss", std::int64_t{3}},
                                {"coin", std::int64_t{560}}};
        for (int i = 0; i < 6; ++i) fields["ship" + std::to_string(i)] = std::int64_t{i < 2 ? 1 : 0};
        return fields;
    }

    Harness harness;
};

TYPED_TEST_SUITE_P(DocumentDatabaseContract);

// Inside these tests the fixture's members need this->, because the base class depends on the
// template parameter.
TYPED_TEST_P(DocumentDatabaseContract, ASavedDocumentReadsBackWithItsFields) {
    // A missing document is an answer and not an error: the request succeeds and the document is
    // empty, so a caller can tell it from a failed read.
    const auto missing = this->Get(0);
    ASSERT_TRUE(missing.succeeded) << missing.error;
    EXPECT_FALSE(missing.document) << "a document never written does not exist";

    const auto fields = this->FullRecord();
    const auto written = this->Replace(0, fields);
    ASSERT_TRUE(written.succeeded) << written.error;
    const auto read = this->Get(0);
    ASSERT_TRUE(read.succeeded) << read.error;
    ASSERT_TRUE(read.document);
    EXPECT_EQ(read.document->id, this->harness.IdOf(0));
    EXPECT_EQ(read.document->fields, fields);
    EXPECT_FALSE(read.fromLocalCopy);
}

TYPED_TEST_P(DocumentDatabaseContract, AReplaceDropsTheFieldsItDoesNotWrite) {
    ASSERT_TRUE(this->Replace(0, this->FullRecord()).succeeded);
    // Three of the ten fields written before. Comparing the whole map catches a merge, which would
    // leave the other seven in place.
    const services::Fields custom{{"name", "x"}, {"score", std::int64_t{7}}, {"boss", std::int64_t{0}}};
    ASSERT_TRUE(this->Replace(0, custom).succeeded);
    const auto read = this->Get(0);
    ASSERT_TRUE(read.document);
    EXPECT_EQ(read.document->fields, custom) << "coin and ships are gone, not kept from the old document";
}

TYPED_TEST_P(DocumentDatabaseContract, TheRankingQueryOrdersFiltersAndLimits) {
    // score, boss per writer; 0 and a missing field are left out of the ranking, and a missing
    // field is never counted.
    this->Record(0, 30, 0);
    this->Record(1, 0, 5);
    this->Record(2, 10, 1);
    this->Record(3, 20, 2);
    ASSERT_TRUE(this->Replace(4, {{"name", "no score"}}).succeeded);

    auto& h = this->harness;
    // The scores are 30, 0, 10 and 20, so the order is writer 0, 3, 2. Writer 1 has a score of 0
    // and writer 4 has none.
    const auto byScore = this->Query("score", 1000);
    ASSERT_TRUE(byScore.succeeded) << byScore.error;
    EXPECT_EQ(this->Ids(byScore), (std::vector<std::string>{h.IdOf(0), h.IdOf(3), h.IdOf(2)}));
    EXPECT_EQ(std::get<std::string>(byScore.documents[0].fields.at("name")), "p0")
        << "entries carry their fields";

    // The limit keeps the highest entries: 30 and 20 stay and 10 is cut. By boss the values are 5,
    // 2 and 1, so the order is writer 1, 3, 2.
    EXPECT_EQ(this->Ids(this->Query("score", 2)), (std::vector<std::string>{h.IdOf(0), h.IdOf(3)}));
    EXPECT_EQ(this->Ids(this->Query("boss", 1000)),
              (std::vector<std::string>{h.IdOf(1), h.IdOf(3), h.IdOf(2)}));

    struct Case {
        const char* field;
        std::int64_t above;
        std::int64_t count;
    };
    // The bound itself is not counted: above 10 are 30 and 20, above 30 nothing. Above -1 the boss
    // count is 4, since the values 0, 5, 1 and 2 all pass. A count therefore includes zeros,
    // unlike the ranking, and skips only writer 4, who has no such field.
    for (const Case& c : {Case{"score", 0, 3}, Case{"score", 10, 2}, Case{"score", 29, 1},
                          Case{"score", 30, 0}, Case{"boss", 1, 2}, Case{"boss", -1, 4}}) {
        const auto counted = this->CountAbove(c.field, c.above);
        ASSERT_TRUE(counted.succeeded) << counted.error;
        EXPECT_EQ(counted.count, c.count) << c.field << " above " << c.above;
    }
}

TYPED_TEST_P(DocumentDatabaseContract, EqualValuesAreAllListedTogether) {
    this->Record(0, 500, 0);
    this->Record(1, 300, 0);
    this->Record(2, 500, 0);
    this->Record(3, 500, 0);
    const auto result = this->Query("score", 1000);
    // Has to stop the test on a wrong size, because begin() + 3 and documents[3] below need four
    // entries.
    ASSERT_EQ(result.documents.size(), 4u);
    const auto ids = this->Ids(result);
    std::vector<std::string> top(ids.begin(), ids.begin() + 3);
    // Both lists are sorted, since the order among equal scores is left to each database.
    std::sort(top.begin(), top.end());
    std::vector<std::string> expected{this->harness.IdOf(0), this->harness.IdOf(2), this->harness.IdOf(3)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(top, expected) << "the three 500s come before the 300, in the database's order";
    EXPECT_EQ(result.documents[3].id, this->harness.IdOf(1));
    EXPECT_EQ(this->CountAbove("score", 300).count, 3) << "a tie is not counted as higher";
    EXPECT_EQ(this->CountAbove("score", 500).count, 0);

    // A replace that lowers a value moves the document down.
    this->Record(0, 100, 0);
    // The scores are now 500, 500, 300 and 100, so writer 0 moves from the top group to the end.
    // An order kept from the first write would fail here.
    EXPECT_EQ(this->Query("score", 1000).documents.back().id, this->harness.IdOf(0));
}

TYPED_TEST_P(DocumentDatabaseContract, AFailedRequestIsReportedAsAFailure) {
    this->Record(0, 10, 1);
    // Calls the database directly, because the Get helper can only ask for a writer's own id.
    auto bad = Await<services::DocumentDatabase::GetResult>([&](auto done) {
        this->harness.As(0).Get(this->Collection, "../etc", services::DocumentDatabase::Source::Server,
                                std::move(done));
    });
    EXPECT_FALSE(bad.succeeded) << "an id that names no document is refused";
    auto badLimit = this->Query("score", 0);
    EXPECT_FALSE(badLimit.succeeded) << "a limit of 0";

    // A record was saved above, so the requests that follow have something they could wrongly
    // return. A failure must come with no document and an empty list.
    this->harness.Break();
    const auto written = this->Replace(0, {{"score", std::int64_t{99}}});
    EXPECT_FALSE(written.succeeded);
    EXPECT_FALSE(written.error.empty()) << "a failure says why";
    const auto read = this->Get(0);
    EXPECT_FALSE(read.succeeded);
    EXPECT_FALSE(read.document);
    const auto query = this->Query("score", 1000);
    EXPECT_FALSE(query.succeeded);
    EXPECT_TRUE(query.documents.empty());
    EXPECT_FALSE(this->CountAbove("score", 0).succeeded);
}

TYPED_TEST_P(DocumentDatabaseContract, OfflineTheDefaultSourceAnswersFromTheLocalCopy) {
    this->Record(0, 40, 2);
    ASSERT_TRUE(this->Get(0).succeeded) << "read once, so a local copy may hold it";
    ASSERT_TRUE(this->Query("score", 1000).succeeded);
    // Comes after the write and both reads, which need the database. A harness without an offline
    // state ends the test here as skipped, not as passed.
    if (!this->harness.GoOffline()) GTEST_SKIP() << "this database is its own local copy";

    // The same requests as above, now from the default source. Each must succeed and say that it
    // used the local copy, so a caller can tell old data from fresh.
    const auto read = this->Get(0, services::DocumentDatabase::Source::Default);
    ASSERT_TRUE(read.succeeded) << read.error;
    EXPECT_TRUE(read.fromLocalCopy);
    ASSERT_TRUE(read.document);
    EXPECT_EQ(read.document->fields.at("score"), services::Value{std::int64_t{40}});
    const auto query = this->Query("score", 1000, services::DocumentDatabase::Source::Default);
    ASSERT_TRUE(query.succeeded) << query.error;
    EXPECT_TRUE(query.fromLocalCopy);
    EXPECT_EQ(this->Ids(query), std::vector<std::string>{this->harness.IdOf(0)});

    // The copy just answered for this very document, so the source alone makes the difference: a
    // request to the server must fail and not fall back.
    EXPECT_FALSE(this->Get(0, services::DocumentDatabase::Source::Server).succeeded);
    EXPECT_FALSE(this->Replace(0, {{"score", std::int64_t{41}}}).succeeded) << "a write needs the database";
}

// Every test defined above has to be listed here, or GoogleTest reports the omission. Only listed
// tests run for the harnesses that instantiate the suite.
REGISTER_TYPED_TEST_SUITE_P(DocumentDatabaseContract, ASavedDocumentReadsBackWithItsFields,
                            AReplaceDropsTheFieldsItDoesNotWrite, TheRankingQueryOrdersFiltersAndLimits,
                            EqualValuesAreAllListedTogether, AFailedRequestIsReportedAsAFailure,
                            OfflineTheDefaultSourceAnswersFromTheLocalCopy);

}  // namespace tovira::testing
