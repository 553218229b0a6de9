// The game's side of verified plays over the fake service: tickets kept ahead and used once,
// and the durable upload queue (a kill or an outage loses no play, each is verified once, a
// refusal for good is dropped with its reason).
#include "game/play/VerifiedPlays.h"

#include <gtest/gtest.h>

#include "engine/app/Application.h"
#include "services/plays/FakePlays.h"
#include "services/signin/FakeSignIn.h"
#include "tests/services/support/TempFolder.h"
#include "tests/support/LogCapture.h"

namespace tovira::testing {
namespace {

using services::FakePlays;

// Installs fakes for sign-in and plays behind the static services and keeps its own pointers to
// them, so a test can cause failures, hold answers and count calls. The fakes and the folder
// outlive a Stop or Reset of VerifiedPlays, which is what lets one test act out several runs of
// the game.
class VerifiedPlaysTest : public ::testing::Test {
protected:
    VerifiedPlaysTest() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
        signIn->currentUser = "player-1";
        services::SignIn::Use(signIn);
        services::Plays::Use(plays);
    }
    ~VerifiedPlaysTest() override {
        // Runs before the members are destroyed, so the ticket box and queue are let go while
        // their folder still exists.
        VerifiedPlays::Reset();
        engine::Application::Reset();
    }

    // A run of the game over the data folder: its box of tickets and its upload queue.
    void StartRun() {
        // Both parts open the same folder each time, so calling this after Stop or Reset picks up
        // what the previous run left on disk.
        VerifiedPlays::Start(std::make_unique<services::TicketBox>(folder.Path(), "fake"),
                             services::EventQueue::Open(folder.Path(), VerifiedPlays::QueueFileName,
                                                        {"Plays", "play", "plays"}));
    }
    // Runs the dispatched work until the ticket request is answered.
    void TopUp() {
        // Pump asks for tickets, but the answers come as dispatched work; several rounds let one
        // answer lead to further work.
        VerifiedPlays::Pump();
        for (int i = 0; i < 10; ++i) engine::Application::RunDispatched();
    }
    static PlayRecord RecordOf(std::int32_t seed, int score) {
        PlayRecord record;
        record.gameVersion = "1.0.0";
        record.tables = "0123456789abcdef";
        record.courseSeed = seed;
        // Both seeds come from the ticket, so a record made with another number does not match it.
        record.randomSeed = static_cast<std::uint32_t>(seed);
        record.ticks = 600;
        record.score = score;
        record.bosses = score / 1000;
        return record;
    }
    // Plays one ticketed play to `score`; the ticket's seed.
    std::int32_t Play(int score) {
        const auto seed = VerifiedPlays::TakeTicket(false);
        EXPECT_TRUE(seed.has_value());
        // EXPECT does not end the function, so a missing ticket falls back to seed 1 and the test
        // goes on to report the failure.
        const std::int32_t s = seed.value_or(1);
        last = RecordOf(s, score);
        EXPECT_TRUE(VerifiedPlays::PlayEnded(last));
        return s;
    }
    // Counts tickets holding a record, not uploads, so one play sent twice still counts once.
    int Verified() const {
        int count = 0;
        for (const auto& [id, kept] : plays->tickets) count += kept.record.empty() ? 0 : 1;
        return count;
    }

    TempFolder folder;
    std::shared_ptr<services::FakeSignIn> signIn = std::make_shared<services::FakeSignIn>();
    std::shared_ptr<FakePlays> plays = std::make_shared<FakePlays>();
    PlayRecord last;
};

TEST_F(VerifiedPlaysTest, APlayTakesAKeptTicketOnceAndItsSeedAndTicketsAreKeptAcrossARestart) {
    StartRun();
    TopUp();
    EXPECT_EQ(VerifiedPlays::TicketsKept(), VerifiedPlays::Ahead);
    // Far more failures than the test makes calls, and the fake keeps them across the restart, so
    // the second run cannot refill its box and shows only what was on disk.
    plays->FailNext(1000);  // the game goes offline
    const auto first = VerifiedPlays::TakeTicket(false);
    ASSERT_EQ(first, 101) << "the first ticket's seed";
    VerifiedPlays::Stop(1.0);  // and quits mid-play

    StartRun();
    TopUp();
    EXPECT_EQ(VerifiedPlays::TicketsKept(), VerifiedPlays::Ahead - 1);
    EXPECT_EQ(VerifiedPlays::TakeTicket(false), 102) << "a ticket taken is never given again";
    EXPECT_EQ(VerifiedPlays::TakeTicket(false), 103);
    // Seeds 101, 102 and 103 are used up, which makes Ahead three here.
    EXPECT_EQ(VerifiedPlays::TakeTicket(false), std::nullopt) << "none left: a local play";
    EXPECT_FALSE(VerifiedPlays::PlayEnded(RecordOf(7, 5000))) << "a local play is not uploaded";
}

TEST_F(VerifiedPlaysTest, AFixedSeedTakesNoTicketAndWithoutTheServiceStartedThereAreNone) {
    // Asked before Start, this must answer with no ticket.
    EXPECT_EQ(VerifiedPlays::TakeTicket(false), std::nullopt);
    StartRun();
    TopUp();
    // Passing true asks for a fixed seed; the next check shows that the box stays full.
    EXPECT_EQ(VerifiedPlays::TakeTicket(true), std::nullopt);
    EXPECT_EQ(VerifiedPlays::TicketsKept(), VerifiedPlays::Ahead);
}

TEST_F(VerifiedPlaysTest, OnlyAPlayAboveTheKnownBestFromItsTicketsSeedIsUploaded) {
    StartRun();
    TopUp();
    Play(800);
    ASSERT_TRUE(VerifiedPlays::Delivery()->Drain(2.0));
    EXPECT_EQ(VerifiedPlays::KnownBest(), 800);
    EXPECT_EQ(plays->replays.size(), 1u);

    ASSERT_TRUE(VerifiedPlays::TakeTicket(false));
    // Ticket seeds run in sequence, so the last seed plus one matches the ticket just taken. Only
    // the score, 700 against 800, can cause the refusal.
    EXPECT_FALSE(VerifiedPlays::PlayEnded(RecordOf(last.courseSeed + 1, 700))) << "not above the best";
    const auto seed = VerifiedPlays::TakeTicket(false);
    ASSERT_TRUE(seed);
    // Here the score beats the best easily and only the seed is off by one.
    EXPECT_FALSE(VerifiedPlays::PlayEnded(RecordOf(*seed + 1, 9000))) << "not played from its ticket's seed";
    EXPECT_EQ(VerifiedPlays::Queued(), 0);
}

TEST_F(VerifiedPlaysTest, AnOutageLosesNoPlayAndEachIsVerifiedOnce) {
    StartRun();
    TopUp();
    plays->FailNext(1000);
    Play(500);
    Play(900);
    // Drain returns false when its time runs out with plays still queued; both must remain.
    EXPECT_FALSE(VerifiedPlays::Delivery()->Drain(2.0)) << "the outage";
    EXPECT_EQ(VerifiedPlays::Queued(), 2);
    plays->FailNext(0);  // the service is back
    // Given longer than before, since the retry first has to wait out its back-off.
    ASSERT_TRUE(VerifiedPlays::Delivery()->Drain(5.0)) << "the retry after the back-off";
    EXPECT_EQ(Verified(), 2);
    EXPECT_EQ(VerifiedPlays::KnownBest(), 900);
}

TEST_F(VerifiedPlaysTest, APlayQueuedBeforeAKillGoesUpInTheNextRunOnce) {
    StartRun();
    TopUp();
    // Holds the answers back, so the service receives the upload while the game does not yet hear
    // of it.
    plays->completions.SetHolding(true);
    Play(1200);
    VerifiedPlays::Delivery()->Schedule();
    for (int i = 0; i < 5; ++i) engine::Application::RunDispatched();
    ASSERT_EQ(plays->uploads, 1) << "the upload was sent";
    // Killed before the answer: nothing was acknowledged, nothing is removed.
    VerifiedPlays::Reset();
    // Lets the late answer arrive after the run is gone, so the next run starts with no knowledge
    // of it and must send the play again.
    plays->completions.Release();
    plays->completions.SetHolding(false);
    engine::Application::RunDispatched();

    StartRun();
    ASSERT_TRUE(VerifiedPlays::Delivery()->Drain(2.0));
    EXPECT_EQ(plays->uploads, 2) << "sent again by the next run";
    EXPECT_EQ(Verified(), 1) << "the same record under the same ticket is one play";
    EXPECT_EQ(plays->replays.size(), 1u);
    VerifiedPlays::Stop(1.0);
    // A third run reads the queue from disk, proving that the acknowledged play was removed there
    // too.
    StartRun();
    EXPECT_EQ(VerifiedPlays::Queued(), 0);
}

TEST_F(VerifiedPlaysTest, ARefusalForGoodIsDroppedWithItsReasonAndThePlaysAfterItGoOn) {
    StartRun();
    TopUp();
    // Captured only from here on, so the messages counted below come from the uploads and not from
    // the start.
    LogCapture log({engine::LogType::Error, engine::LogType::Warning});
    // Applies to the first play sent, the one with 600; the 700 behind it must go through.
    plays->RefuseNext("too-fast");
    const std::int32_t refusedSeed = Play(600);
    Play(700);
    ASSERT_TRUE(VerifiedPlays::Delivery()->Drain(2.0));
    EXPECT_EQ(VerifiedPlays::Queued(), 0);
    EXPECT_EQ(Verified(), 1);
    EXPECT_EQ(VerifiedPlays::KnownBest(), 700);
    ASSERT_EQ(log.messages.size(), 1u);
    // Seeds start at 101 and ticket names at 1, so seed 101 belongs to "fake-play-1".
    EXPECT_NE(log.messages[0].find("fake-play-" + std::to_string(refusedSeed - 100)), std::string::npos)
        << log.messages[0];
    EXPECT_NE(log.messages[0].find("too-fast"), std::string::npos) << log.messages[0];
    // Finding the text at position 0 means that the message begins with it.
    EXPECT_EQ(log.messages[0].rfind("Plays: the play", 0), 0u) << log.messages[0];
}

TEST_F(VerifiedPlaysTest, NoTicketIsAskedForBeforeTheSignInAndAFailedAskWaitsItsBackOff) {
    signIn->currentUser.clear();
    StartRun();
    TopUp();
    EXPECT_EQ(plays->ticketRequests, 0);
    signIn->currentUser = "player-1";
    // Only one request fails, so a second one would succeed and fill the box; the single request
    // and the empty box together show that the second TopUp did not ask.
    plays->FailNext(1);
    LogCapture log({engine::LogType::Warning});
    TopUp();
    TopUp();
    EXPECT_EQ(plays->ticketRequests, 1) << "asked again only after the back-off";
    EXPECT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(VerifiedPlays::TicketsKept(), 0);
}

}  // namespace
}  // namespace tovira::testing
