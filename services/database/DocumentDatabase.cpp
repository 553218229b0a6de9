/*
 * Keeps the current document database in one static pointer, which Instance fills with a local
 * database over the in-memory store when it is empty.
 */
#include "services/database/DocumentDatabase.h"

#include "services/core/LocalCloud.h"
#include "services/database/LocalDocumentDatabase.h"

namespace tovira::services {
namespace {

std::shared_ptr<DocumentDatabase>& Current() {
    static std::shared_ptr<DocumentDatabase> current;
    return current;
}

}  // namespace

DocumentDatabase& DocumentDatabase::Instance() {
    if (!Current()) Current() = std::make_shared<LocalDocumentDatabase>(LocalCloud::Memory());
    return *Current();
}

// Null clears the choice, so the next Instance call builds the local default.
void DocumentDatabase::Use(std::shared_ptr<DocumentDatabase> service) { Current() = std::move(service); }

}  // namespace tovira::services
