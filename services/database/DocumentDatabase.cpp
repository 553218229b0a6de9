#include "services/database/DocumentDatabase.h"

#include "services/core/LocalCloud.h"
#include "services/core/Locator.h"
#include "services/database/LocalDocumentDatabase.h"

namespace tovira::services {

DocumentDatabase& DocumentDatabase::Instance() {
    return Locator<DocumentDatabase>::Get(
        [] { return std::make_shared<LocalDocumentDatabase>(LocalCloud::Memory()); });
}

void DocumentDatabase::Use(std::shared_ptr<DocumentDatabase> service) {
    Locator<DocumentDatabase>::Use(std::move(service));
}

}  // namespace tovira::services
