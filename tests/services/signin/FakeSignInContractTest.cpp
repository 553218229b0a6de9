#include "services/signin/FakeSignIn.h"

#include "tests/services/signin/SignInContract.h"

namespace tovira::testing {
namespace {

// The fake keeps its user in memory, so a restart is the same object.
struct FakeSignInHarness {
    std::shared_ptr<services::FakeSignIn> fake = std::make_shared<services::FakeSignIn>();
    std::shared_ptr<services::SignIn> Make() { return fake; }
    std::shared_ptr<services::SignIn> Restart() { return fake; }
    void Break() { fake->FailNext(1000); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, SignInContract, FakeSignInHarness);

}  // namespace tovira::testing
