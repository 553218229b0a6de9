/*
 * Holds the one sign-in service of the program; without a call to Use, the first Instance call
 * makes a LocalSignIn over the in-memory cloud.
 */
#include "services/signin/SignIn.h"

#include "services/core/LocalCloud.h"
#include "services/signin/LocalSignIn.h"

namespace tovira::services {
namespace {

std::shared_ptr<SignIn>& Current() {
    static std::shared_ptr<SignIn> current;
    return current;
}

}  // namespace

SignIn& SignIn::Instance() {
    if (!Current()) Current() = std::make_shared<LocalSignIn>(LocalCloud::Memory());
    return *Current();
}

void SignIn::Use(std::shared_ptr<SignIn> service) { Current() = std::move(service); }

}  // namespace tovira::services
