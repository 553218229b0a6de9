#include "services/signin/SignIn.h"

#include "services/core/LocalCloud.h"
#include "services/core/Locator.h"
#include "services/signin/LocalSignIn.h"

namespace tovira::services {

SignIn& SignIn::Instance() {
    return Locator<SignIn>::Get([] { return std::make_shared<LocalSignIn>(LocalCloud::Memory()); });
}

void SignIn::Use(std::shared_ptr<SignIn> service) { Locator<SignIn>::Use(std::move(service)); }

}  // namespace tovira::services
