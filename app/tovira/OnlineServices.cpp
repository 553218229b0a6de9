#include "app/tovira/OnlineServices.h"

#include "services/core/LocalCloud.h"
#include "services/database/DocumentDatabase.h"
#include "services/database/LocalDocumentDatabase.h"
#include "services/signin/LocalSignIn.h"
#include "services/signin/SignIn.h"

namespace tovira::app {

void UseOnlineServices(const std::filesystem::path& dataDir) {
    auto cloud = services::LocalCloud::Open(dataDir);
    services::SignIn::Use(std::make_shared<services::LocalSignIn>(cloud));
    services::DocumentDatabase::Use(std::make_shared<services::LocalDocumentDatabase>(cloud));
}

}  // namespace tovira::app
