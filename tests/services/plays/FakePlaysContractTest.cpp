#include "services/plays/FakePlays.h"

#include "tests/services/plays/PlaysContract.h"

namespace tovira::testing {
namespace {

// The fake keeps everything in memory, so a restart is the same object.
struct FakePlaysHarness {
    std::shared_ptr<services::FakePlays> fake = std::make_shared<services::FakePlays>();
    std::shared_ptr<services::Plays> Make() { return fake; }
    std::shared_ptr<services::Plays> Restart() { return fake; }
    services::Plays::Upload PlayOf(const services::Plays::Ticket& ticket, int score) {
        return {ticket.playId, "a play of " + std::to_string(score), score, score / 100};
    }
    void Break() { fake->FailNext(1000); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, PlaysContract, FakePlaysHarness);

}  // namespace tovira::testing
