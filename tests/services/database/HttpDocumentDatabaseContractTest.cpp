/*
 * Runs the document database contract over HTTP against a loopback server, once on SQLite and once
 * on PostgreSQL. The harness signs writers in as they are first asked for, and both As() and
 * IdOf() go through Writer(), so a writer's database and id belong to the same session.
 */
#include "services/http/HttpDocumentDatabase.h"

#include "services/http/HttpSignIn.h"
#include "tests/services/database/DocumentDatabaseContract.h"
#include "tests/services/support/LoopbackServer.h"

namespace tovira::testing {
namespace {

// Each writer is a game of its own (its own saved data and sign-in) on one real tovira-server,
// which lets each write only its own document.
template <server::test::StoreKind Kind>
struct HttpDatabaseHarness {
    LoopbackServer<Kind> server;
    struct Game {
        std::shared_ptr<services::HttpSession> session;
        std::shared_ptr<services::HttpDocumentDatabase> database;
        std::string userId;
    };
    // Grows when a higher writer is first asked for, which may move the elements. A Game& is good
    // only until then, while the database behind a reference from As() stays put, as a shared_ptr
    // holds it.
    std::vector<Game> games;

    Game& Writer(int writer) {
        // Fills every place up to the index: Writer(2) on an empty list signs in writers 0, 1 and
        // 2.
        while (static_cast<int>(games.size()) <= writer) {
            Game game;
            game.session =
                std::make_shared<services::HttpSession>(server.Url(), store::DocumentStore::OpenMemory());
            services::HttpSignIn signIn(game.session);
            auto signedIn = Await<services::SignIn::Result>(
                [&](auto done) { signIn.SignInAnonymously(std::move(done)); });
            EXPECT_TRUE(signedIn.succeeded) << signedIn.error;
            game.userId = signedIn.userId;
            game.database = std::make_shared<services::HttpDocumentDatabase>(game.session);
            games.push_back(std::move(game));
        }
        return games[static_cast<size_t>(writer)];
    }
    services::DocumentDatabase& As(int writer) { return *Writer(writer).database; }
    std::string IdOf(int writer) { return Writer(writer).userId; }
    void Break() { server.Stop(); }
    bool GoOffline() {
        server.Stop();
        return true;
    }
};

using HttpDatabaseOnSqlite = HttpDatabaseHarness<server::test::StoreKind::Sqlite>;
using HttpDatabaseOnPostgres = HttpDatabaseHarness<server::test::StoreKind::Postgres>;

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(HttpSqlite, DocumentDatabaseContract, HttpDatabaseOnSqlite);
INSTANTIATE_TYPED_TEST_SUITE_P(HttpPostgres, DocumentDatabaseContract, HttpDatabaseOnPostgres);

}  // namespace tovira::testing
