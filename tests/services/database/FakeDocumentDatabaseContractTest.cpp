/*
 * Runs the shared document database contract against the fake, where every writer is given the
 * same database object and only the ids differ, as "user-2" for writer 2.
 */
#include "services/database/FakeDocumentDatabase.h"

#include "tests/services/database/DocumentDatabaseContract.h"

namespace tovira::testing {
namespace {

struct FakeDatabaseHarness {
    services::FakeDocumentDatabase database;

    services::DocumentDatabase& As(int) { return database; }
    std::string IdOf(int writer) { return "user-" + std::to_string(writer); }
    void Break() { database.FailNext(1000); }
    bool GoOffline() {
        database.SetOffline(true);
        return true;
    }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, DocumentDatabaseContract, FakeDatabaseHarness);

}  // namespace tovira::testing
