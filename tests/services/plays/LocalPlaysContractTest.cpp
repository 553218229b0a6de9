// The embedded default over its store and record file in a fresh folder; a restart opens them
// again. Beside the contract: what it keeps on the disk.
#include "services/plays/LocalPlays.h"

#include <sys/stat.h>

#include <fstream>

#include "services/store/DocumentStore.h"
#include "tests/services/plays/PlaysContract.h"
#include "tests/services/support/TempFolder.h"

namespace tovira::testing {
namespace {

struct LocalPlaysHarness {
    TempFolder folder;
    std::shared_ptr<services::Plays> Make() { return Restart(); }
    // Opens the store from the folder again, so what a new service knows comes from the disk. The
    // check on persistent matters because a store that isn't on the disk would carry nothing over
    // a restart.
    std::shared_ptr<services::Plays> Restart() {
        auto opened = store::DocumentStore::Open(folder.Path());
        EXPECT_TRUE(opened.persistent) << opened.message;
        return std::make_shared<services::LocalPlays>(std::move(opened.store), folder.Path());
    }
    services::Plays::Upload PlayOf(const services::Plays::Ticket& ticket, int score) {
        return {ticket.playId, "a play of " + std::to_string(score) + "\n", score, score / 100};
    }
    // The file is damaged beneath a service that already has its store open, so the failure shows
    // at the next request and not when opening.
    void Break() { ASSERT_TRUE(DropTables(folder.Path() / store::DocumentStore::DefaultFileName)); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Local, PlaysContract, LocalPlaysHarness);

namespace {

// Deriving from the contract's fixture lends these tests its harness and its Upload, Ticket and
// Download helpers.
class LocalPlaysFiles : public PlaysContract<LocalPlaysHarness> {};

TEST_F(LocalPlaysFiles, TheBestRecordIsPrivateAndAChangedFileIsNotServedAsIt) {
    auto plays = harness.Make();
    const auto answer = Upload(*plays, harness.PlayOf(Ticket(*plays), 500));
    ASSERT_TRUE(answer.succeeded) << answer.error;
    const auto path = harness.folder.Path() / services::LocalPlays::BestFileName;
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The replay id stays valid while the file's content is replaced, so the service has to notice
    // the change rather than hand out the new text as the verified record.
    std::ofstream(path, std::ios::trunc) << "another play\n";
    const auto changed = Download(*plays, answer.replayId);
    EXPECT_FALSE(changed.succeeded);
    EXPECT_NE(changed.error.find("changed"), std::string::npos) << changed.error;
}

TEST_F(LocalPlaysFiles, AnExpiredTicketIsRefusedForGood) {
    std::int64_t now = 1'700'000'000;
    auto opened = store::DocumentStore::Open(harness.folder.Path());
    // The clock is handed in and reads the local variable by reference, so changing that variable
    // moves the service's time.
    services::LocalPlays plays(std::move(opened.store), harness.folder.Path(), [&now] { return now; });
    const auto ticket = Ticket(plays);
    // Exactly the full lifetime has passed, not a second more: at that moment the ticket must
    // already count as expired.
    now += services::LocalPlays::TicketDays * 24 * 3600;
    const auto refused = Upload(plays, harness.PlayOf(ticket, 50));
    EXPECT_TRUE(refused.refused);
    EXPECT_EQ(refused.reason, "ticket-expired");
}

}  // namespace
}  // namespace tovira::testing
