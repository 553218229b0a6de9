/*
 * Runs one set of typed tests against any plays service, which they reach through a harness type.
 * The fixture binds the main thread and turns the asynchronous calls into plain ones with Await,
 * so a test reads as a sequence: get a ticket, have the harness make a play for it, upload that,
 * download the replay. A test gets a harness of its own and so shares no storage with another. The
 * suite is declared, its tests defined and then registered by name, in that order, before an
 * including file can instantiate it.
 */
#pragma once

// The behaviour every plays service promises. An implementation's test file defines a harness
// and instantiates the suite with it:
//
//   struct Harness {
//       std::shared_ptr<Plays> Make();     // the service over fresh storage
//       std::shared_ptr<Plays> Restart();  // a new service over the same storage
//       // The record of a play under `ticket` that verifies to `score`, with the score
//       // claimed as the play showed it.
//       services::Plays::Upload PlayOf(const services::Plays::Ticket& ticket, int score);
//       void Break();                      // from now on, requests cannot succeed
//   };
//   INSTANTIATE_TYPED_TEST_SUITE_P(Local, PlaysContract, LocalPlaysHarness);

#include <gtest/gtest.h>

#include <chrono>
#include <set>

#include "engine/app/Application.h"
#include "services/plays/Plays.h"
#include "tests/services/support/Await.h"

namespace tovira::testing {

// The tests are templates over Harness too, which is why they reach the fixture's members through
// this->; without it the names would not be found in the dependent base class.
template <class Harness>
class PlaysContract : public ::testing::Test {
protected:
    using Plays = services::Plays;

    // The harness member is built before this body runs, so a harness can't count on the bound
    // main thread in its own constructor. Services made by Make() in a test come after it.
    PlaysContract() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~PlaysContract() override { engine::Application::Reset(); }

    static Plays::TicketsResult Tickets(Plays& plays, int count) {
        return Await<Plays::TicketsResult>([&](auto done) { plays.RequestTickets(count, std::move(done)); });
    }
    // A failure is reported without ending the test, since ASSERT can't be used in a function that
    // returns a value. The empty ticket returned then avoids reading the first element of an empty
    // list.
    static Plays::Ticket Ticket(Plays& plays) {
        auto got = Tickets(plays, 1);
        EXPECT_TRUE(got.succeeded) << got.error;
        return got.tickets.empty() ? Plays::Ticket{} : got.tickets[0];
    }
    // The play is taken by value and moved into the call, so the caller keeps its own copy to send
    // again or to compare with a download.
    static Plays::UploadResult Upload(Plays& plays, Plays::Upload play) {
        return Await<Plays::UploadResult>(
            [&](auto done) { plays.UploadPlay(std::move(play), std::move(done)); });
    }
    static Plays::RecordResult Download(Plays& plays, const std::string& replayId) {
        return Await<Plays::RecordResult>(
            [&](auto done) { plays.DownloadReplay(replayId, std::move(done)); });
    }

    Harness harness;
};

TYPED_TEST_SUITE_P(PlaysContract);

TYPED_TEST_P(PlaysContract, TicketsAreDistinctWithSeedsInRangeAndValidAhead) {
    auto plays = this->harness.Make();
    const auto got = this->Tickets(*plays, 3);
    ASSERT_TRUE(got.succeeded) << got.error;
    ASSERT_EQ(got.tickets.size(), 3u);
    // Whole seconds since the epoch, the unit in which expiresAt is compared.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::set<std::string> ids;
    for (const auto& ticket : got.tickets) {
        ids.insert(ticket.playId);
        EXPECT_EQ(services::Plays::CheckId(ticket.playId), "");
        EXPECT_GE(ticket.seed, 1);
        EXPECT_GT(ticket.expiresAt, now + 24 * 3600) << "a ticket lasts days, so a play offline can use it";
    }
    // The set drops duplicates, so three entries mean that the three ids differ.
    EXPECT_EQ(ids.size(), 3u);
    // Just outside the range at both ends: none, a negative count, and one more than a request may
    // ask for. These must be refused with an error, not cut down to a count that is allowed.
    for (int count : {0, -1, services::Plays::MaxTicketsPerRequest + 1}) {
        const auto refused = this->Tickets(*plays, count);
        EXPECT_FALSE(refused.succeeded) << count;
        EXPECT_FALSE(refused.error.empty()) << count;
    }
}

TYPED_TEST_P(PlaysContract, ABestPlayIsVerifiedAndItsRecordDownloadsAsItWasSent) {
    auto plays = this->harness.Make();
    const auto first = this->harness.PlayOf(this->Ticket(*plays), 300);
    const auto answer = this->Upload(*plays, first);
    ASSERT_TRUE(answer.succeeded) << answer.error;
    EXPECT_EQ(answer.score, 300);
    EXPECT_TRUE(answer.best);
    ASSERT_FALSE(answer.replayId.empty());
    const auto record = this->Download(*plays, answer.replayId);
    ASSERT_TRUE(record.succeeded) << record.error;
    EXPECT_EQ(record.record, first.record);

    // A second ticket is needed, as the first was used up by the play of 300.
    const auto lower = this->Upload(*plays, this->harness.PlayOf(this->Ticket(*plays), 100));
    ASSERT_TRUE(lower.succeeded) << lower.error;
    EXPECT_EQ(lower.score, 100);
    EXPECT_FALSE(lower.best);
    // Asks for the replay id of the first play again: the lower score must neither replace the
    // record nor make its id invalid.
    EXPECT_EQ(this->Download(*plays, answer.replayId).record, first.record) << "the best play stays kept";
}

TYPED_TEST_P(PlaysContract, ATicketIsUsedOnceAndTheSameRecordAgainIsAnsweredAsBeforeAcrossARestart) {
    auto plays = this->harness.Make();
    const auto ticket = this->Ticket(*plays);
    const auto play = this->harness.PlayOf(ticket, 250);
    const auto answer = this->Upload(*plays, play);
    ASSERT_TRUE(answer.succeeded) << answer.error;
    // The old service is let go before the new one is made, so two services don't hold the same
    // storage at once.
    plays.reset();
    plays = this->harness.Restart();

    // Ticket and bytes are the same as before, so the whole earlier answer is due, including best.
    // It has to be remembered across the restart: 250 compared anew with the kept 250 would not be
    // a better play.
    const auto again = this->Upload(*plays, play);
    ASSERT_TRUE(again.succeeded) << "a retry after a lost answer: " << again.error;
    EXPECT_EQ(again.score, answer.score);
    EXPECT_EQ(again.best, answer.best);
    EXPECT_EQ(again.replayId, answer.replayId);

    // A score of 900 would beat the kept 250, so a service that let the ticket be used again would
    // replace the best play. The check on the records makes sure this is no retry, which would
    // rightly succeed.
    auto other = this->harness.PlayOf(ticket, 900);
    ASSERT_NE(other.record, play.record);
    const auto used = this->Upload(*plays, other);
    EXPECT_FALSE(used.succeeded);
    EXPECT_TRUE(used.refused);
    EXPECT_EQ(used.reason, "ticket-used");
    EXPECT_FALSE(used.error.empty());
    EXPECT_EQ(this->Download(*plays, answer.replayId).record, play.record);
}

TYPED_TEST_P(PlaysContract, APlayWithoutAGivenTicketIsRefusedForGood) {
    auto plays = this->harness.Make();
    for (const char* playId : {"never-given", "", "../v1/users", "has space"}) {
        // The play is made for a made-up ticket and its id then replaced, so the record is an
        // ordinary one and the id alone is at fault. One id is well formed but was not given out;
        // others could not stand in a URL path as they are, yet must give the same reason.
        auto play = this->harness.PlayOf(services::Plays::Ticket{"never-given", 5, 0}, 10);
        play.playId = playId;
        const auto refused = this->Upload(*plays, play);
        EXPECT_FALSE(refused.succeeded) << playId;
        EXPECT_TRUE(refused.refused) << playId;
        EXPECT_EQ(refused.reason, "ticket-unknown") << playId;
    }
}

TYPED_TEST_P(PlaysContract, AReplayNotKeptIsNotFound) {
    auto plays = this->harness.Make();
    // Malformed ids must end as not found, like a well-formed one that isn't kept, and not as some
    // other failure.
    for (const char* replayId : {"no-such-replay", "", "../../etc/passwd"}) {
        const auto missing = this->Download(*plays, replayId);
        EXPECT_FALSE(missing.succeeded) << replayId;
        EXPECT_TRUE(missing.notFound) << replayId;
        EXPECT_FALSE(missing.error.empty()) << replayId;
    }
}

TYPED_TEST_P(PlaysContract, ABrokenServiceFailsWithAReasonAndRefusesNothing) {
    auto plays = this->harness.Make();
    // The ticket is fetched while the service still works, so the upload is the first request to
    // meet the outage.
    const auto play = this->harness.PlayOf(this->Ticket(*plays), 120);
    this->harness.Break();
    const auto upload = this->Upload(*plays, play);
    EXPECT_FALSE(upload.succeeded);
    EXPECT_FALSE(upload.refused) << "an outage is worth a retry: " << upload.reason;
    EXPECT_FALSE(upload.error.empty());
    const auto tickets = this->Tickets(*plays, 2);
    EXPECT_FALSE(tickets.succeeded);
    EXPECT_FALSE(tickets.error.empty());
}

// Names the tests above one by one. A new TYPED_TEST_P has to be added here as well, or googletest
// reports it as not registered.
REGISTER_TYPED_TEST_SUITE_P(PlaysContract, TicketsAreDistinctWithSeedsInRangeAndValidAhead,
                            ABestPlayIsVerifiedAndItsRecordDownloadsAsItWasSent,
                            ATicketIsUsedOnceAndTheSameRecordAgainIsAnsweredAsBeforeAcrossARestart,
                            APlayWithoutAGivenTicketIsRefusedForGood, AReplayNotKeptIsNotFound,
                            ABrokenServiceFailsWithAReasonAndRefusesNothing);

}  // namespace tovira::testing
