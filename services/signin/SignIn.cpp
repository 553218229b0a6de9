#include "services/signin/SignIn.h"

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Nobody is signed in, and signing in fails.
class NullSignIn final : public SignIn {
public:
    std::string CurrentUserId() const override {
        notice_.Tell();
        return {};
    }
    void SignInAnonymously(Completion<Result> done) override {
        notice_.Tell();
        // The failure goes through the completion like a real answer, so callers need no separate
        // path for a service that was not wired.
        CompleteOnMainThread(std::move(done), Result{false, "", "unavailable: no sign-in service was wired"});
    }
    void SignOut() override { notice_.Tell(); }

private:
    NullServiceNotice notice_{"SignIn"};
};

}  // namespace

SignIn& SignIn::Instance() {
    return Locator<SignIn>::Get([] { return std::make_shared<NullSignIn>(); });
}

void SignIn::Use(std::shared_ptr<SignIn> service) { Locator<SignIn>::Use(std::move(service)); }

}  // namespace tovira::services
