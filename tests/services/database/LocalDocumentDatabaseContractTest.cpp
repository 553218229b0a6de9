#include "services/database/LocalDocumentDatabase.h"

#include "tests/services/database/DocumentDatabaseContract.h"
#include "tests/services/support/TempFolder.h"

namespace tovira::testing {
namespace {

// The local database over a cloud file in a fresh folder; every writer shares it.
struct LocalDatabaseHarness {
    TempFolder folder;
    services::LocalDocumentDatabase database{
        std::shared_ptr<store::DocumentStore>(store::DocumentStore::Open(folder.Path()).store)};

    services::DocumentDatabase& As(int) { return database; }
    std::string IdOf(int writer) { return "user-" + std::to_string(writer); }
    void Break() { ASSERT_TRUE(DropTables(folder.Path() / store::DocumentStore::DefaultFileName)); }
    bool GoOffline() { return false; }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Local, DocumentDatabaseContract, LocalDatabaseHarness);

}  // namespace tovira::testing
