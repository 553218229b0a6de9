#include "services/signin/LocalSignIn.h"

#include "services/store/DocumentStore.h"
#include "tests/services/signin/SignInContract.h"
#include "tests/services/support/TempFolder.h"

namespace tovira::testing {
namespace {

// The local sign-in over a cloud file in a fresh folder; a restart opens the file again.
struct LocalSignInHarness {
    TempFolder folder;
    std::shared_ptr<services::SignIn> Make() { return Restart(); }
    std::shared_ptr<services::SignIn> Restart() {
        auto opened = store::DocumentStore::Open(folder.Path());
        EXPECT_TRUE(opened.persistent) << opened.message;
        return std::make_shared<services::LocalSignIn>(std::move(opened.store));
    }
    void Break() { ASSERT_TRUE(DropTables(folder.Path() / store::DocumentStore::DefaultFileName)); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Local, SignInContract, LocalSignInHarness);

}  // namespace tovira::testing
