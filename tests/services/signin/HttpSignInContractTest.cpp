#include "services/http/HttpSignIn.h"

#include "tests/services/signin/SignInContract.h"
#include "tests/services/support/LoopbackServer.h"

namespace tovira::testing {
namespace {

// The sign-in of a game against a real tovira-server; the saved data is a store in memory
// that outlives the service, as the device's file outlives a run.
template <server::test::StoreKind Kind>
struct HttpSignInHarness {
    LoopbackServer<Kind> server;
    std::shared_ptr<store::DocumentStore> savedData = store::DocumentStore::OpenMemory();

    std::shared_ptr<services::SignIn> Make() { return Restart(); }
    std::shared_ptr<services::SignIn> Restart() {
        return std::make_shared<services::HttpSignIn>(
            std::make_shared<services::HttpSession>(server.Url(), savedData));
    }
    void Break() { server.Stop(); }
};

using HttpSignInOnSqlite = HttpSignInHarness<server::test::StoreKind::Sqlite>;
using HttpSignInOnPostgres = HttpSignInHarness<server::test::StoreKind::Postgres>;

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(HttpSqlite, SignInContract, HttpSignInOnSqlite);
INSTANTIATE_TYPED_TEST_SUITE_P(HttpPostgres, SignInContract, HttpSignInOnPostgres);

}  // namespace tovira::testing
