// The stores' side of verified plays: tickets used once, values raised only, the best play kept
// with them in one transaction.
#include <thread>

#include "tests/server/ServerFixture.h"

namespace tovira::server::test {
namespace {

using PlayStoreTest = ServerTest;

// Leaves the used flag and digest at their defaults, so a ticket starts out open. The seed is the
// largest 32-bit signed value, which lets a later read show that the store neither narrows nor
// wraps it.
PlayTicket NewTicket(const std::string& playId, const std::string& userId, int64_t issuedAt,
                     int64_t expiresAt) {
    PlayTicket ticket;
    ticket.playId = playId;
    ticket.userId = userId;
    ticket.seed = 2147483647;
    ticket.issuedAt = issuedAt;
    ticket.expiresAt = expiresAt;
    return ticket;
}

// Every IssueTicket call passes a limit of 2 open tickets. "old" expires at 900, before the 1000
// at which "a" and "b" are issued, so it takes no place; "c" is the third open one and is refused.
// These times lie far in the past, so the count must be judged by the new ticket's own issue time,
// not by the clock.
TEST_P(PlayStoreTest, OpenTicketsAreCountedPerPlayerWithoutTheUsedAndTheExpired) {
    store_->CreateUser("u1", "h1", 1);
    store_->CreateUser("u2", "h2", 1);
    EXPECT_TRUE(store_->IssueTicket(NewTicket("old", "u1", 100, 900), 2));
    EXPECT_TRUE(store_->IssueTicket(NewTicket("a", "u1", 1000, 2000), 2));
    EXPECT_TRUE(store_->IssueTicket(NewTicket("b", "u1", 1000, 2000), 2)) << "the expired one is not open";
    EXPECT_FALSE(store_->IssueTicket(NewTicket("c", "u1", 1000, 2000), 2));
    EXPECT_FALSE(store_->FindTicket("c"));
    EXPECT_TRUE(store_->IssueTicket(NewTicket("d", "u2", 1000, 2000), 2)) << "another player's count";
    ASSERT_TRUE(store_->UseTicket("a", "u1", "digest", 5, 0, "r", "replay-a", 1));
    // The same id that was refused above is accepted here, which also shows that the refusal left
    // no row behind.
    EXPECT_TRUE(store_->IssueTicket(NewTicket("c", "u1", 1000, 2000), 2)) << "a used one is not open";
    auto found = store_->FindTicket("a");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userId, "u1");
    EXPECT_EQ(found->seed, 2147483647);
    EXPECT_EQ(found->issuedAt, 1000);
    EXPECT_EQ(found->expiresAt, 2000);
    EXPECT_TRUE(found->used);
    EXPECT_EQ(found->recordDigest, "digest");
    EXPECT_EQ(found->score, 5);
    EXPECT_TRUE(found->best);
    EXPECT_FALSE(store_->FindTicket("b")->used);
}

// One player's plays go through in a fixed order, each step resting on the values the last one
// left: scores 500, 300 and 900 with 1, 4 and 0 bosses.
TEST_P(PlayStoreTest, VerifiedValuesOnlyRiseAndTheBestPlayIsKeptWithThem) {
    store_->CreateUser("u1", "h1", 1);
    Document named;
    named.name = "pilot";
    named.coin = 40;
    named.score = 2147483647;  // forged: never stored
    EXPECT_EQ(store_->WriteDocumentKeepingValues("u1", named, 1).score, 0);
    EXPECT_EQ(store_->ReadDocument("u1")->score, 0);
    EXPECT_EQ(store_->ReadDocument("u1")->boss, 0);
    // The limit of 9 leaves room for all four tickets, and the expiry does not fit in 32 bits, so
    // the column must hold 64.
    for (const char* id : {"t1", "t2", "t3", "t4"})
        ASSERT_TRUE(store_->IssueTicket(NewTicket(id, "u1", 1, 9000000000), 9));

    // Bytes of any kind come back as they went in.
    const std::string record = std::string("tovira-play 1\n\0\xff\x01 end\n", 20);
    auto first = store_->UseTicket("t1", "u1", "d1", 500, 1, record, "r1", 10);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->score, 500);
    EXPECT_TRUE(first->best);
    EXPECT_EQ(first->replayId, "r1");
    EXPECT_EQ(store_->ReadReplay("r1"), record);
    EXPECT_EQ(store_->BestReplayId("u1"), "r1");

    // A lower score with more bosses: the bosses rise, the best play stays.
    auto lower = store_->UseTicket("t2", "u1", "d2", 300, 4, "lower", "r2", 20);
    ASSERT_TRUE(lower);
    EXPECT_EQ(lower->score, 500);
    EXPECT_EQ(lower->boss, 4);
    EXPECT_FALSE(lower->best);
    EXPECT_EQ(lower->replayId, "r1");
    EXPECT_FALSE(store_->ReadReplay("r2"));
    auto document = store_->ReadDocument("u1");
    EXPECT_EQ(document->score, 500);
    EXPECT_EQ(document->boss, 4);
    EXPECT_EQ(document->name, "pilot") << "the other fields are kept";
    EXPECT_EQ(document->coin, 40);

    // A higher one replaces the kept play; the ranking names it.
    auto higher = store_->UseTicket("t3", "u1", "d3", 900, 0, "higher", "r3", 30);
    ASSERT_TRUE(higher && higher->best);
    EXPECT_EQ(store_->ReadReplay("r3"), "higher");
    EXPECT_FALSE(store_->ReadReplay("r1")) << "only the best play is kept";
    auto ranking = store_->Ranking(RankingField::Score, 10);
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0].score, 900);
    EXPECT_EQ(ranking[0].replayId, "r3");
    EXPECT_EQ(store_->Place(RankingField::Score, "u1")->ahead, 0);
    // The count is strict: 900 lies above 899, so the one player is counted.
    EXPECT_EQ(store_->CountAbove(RankingField::Score, 899), 1);

    // Another player's ticket, or a used one, is used by nobody.
    store_->CreateUser("u2", "h2", 1);
    EXPECT_FALSE(store_->UseTicket("t4", "u2", "d", 1, 0, "x", "r4", 40));
    // Even the same digest is refused here. The store gives no second answer for a used ticket, so
    // a caller that wants to answer a retry must compare the digest itself.
    EXPECT_FALSE(store_->UseTicket("t1", "u1", "d1", 500, 1, record, "r5", 40));
    // The refused use must not have created a document for u2.
    EXPECT_FALSE(store_->ReadDocument("u2"));
}

// The two uploads differ in digest and score, so the final state tells whose write won and would
// show a mixture of both.
TEST_P(PlayStoreTest, OfTwoUploadsOfOneTicketAtOnceOneIsStored) {
    store_->CreateUser("u1", "h1", 1);
    ASSERT_TRUE(store_->IssueTicket(NewTicket("t", "u1", 1, 9000000000), 9));
    auto second = testStore_->Open();  // another server over the same store
    std::optional<PlayOutcome> a, b;
    std::thread one([&] { a = store_->UseTicket("t", "u1", "da", 100, 0, "a", "ra", 1); });
    std::thread two([&] { b = second->UseTicket("t", "u1", "db", 200, 0, "b", "rb", 1); });
    one.join();
    two.join();
    // Reading both optionals is free of races only after the joins. Exactly one may hold a value:
    // two would mean the ticket was spent twice, none that both uploads were lost.
    ASSERT_NE(a.has_value(), b.has_value());
    const auto ticket = store_->FindTicket("t");
    EXPECT_EQ(ticket->recordDigest, a ? "da" : "db");
    EXPECT_EQ(store_->ReadDocument("u1")->score, a ? 100 : 200);
    EXPECT_EQ(store_->CountAbove(RankingField::Score, 0), 1);
}

// WriteDocument, unlike WriteDocumentKeepingValues, stores the score it is given, which puts 70 in
// place without any play behind it.
TEST_P(PlayStoreTest, AStoreOfThePreviousSchemaGainsTicketsAndKeepsItsDocuments) {
    store_->CreateUser("u1", "h1", 1);
    Document document;
    document.score = 70;
    store_->WriteDocument("u1", document, 1);
    // Removing the row of version 6 along with its tables makes the next Open see a store at the
    // version before and run that migration again.
    testStore_->Execute(
        "DROP TABLE play_tickets; DROP TABLE best_plays; DELETE FROM schema_migrations WHERE version = 6");
    auto upgraded = testStore_->Open();
    EXPECT_EQ(upgraded->SchemaVersion(), 6);
    EXPECT_EQ(upgraded->ReadDocument("u1")->score, 70);
    ASSERT_TRUE(upgraded->IssueTicket(NewTicket("t", "u1", 1, 9000000000), 1));
    auto outcome = upgraded->UseTicket("t", "u1", "d", 60, 0, "r", "r1", 2);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->score, 70);
    // No play is kept yet, but 60 is still not the best: the comparison is with the document's
    // score of 70, not with the presence of a kept play.
    EXPECT_FALSE(outcome->best);
}

INSTANTIATE_TEST_SUITE_P(Stores, PlayStoreTest, testing::Values(StoreKind::Sqlite, StoreKind::Postgres),
                         StoreName);

}  // namespace
}  // namespace tovira::server::test
