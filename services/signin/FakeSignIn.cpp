/*
 * Plays the sign-in service in memory: requests are counted, fail while failures_ is above zero,
 * and otherwise answer with the current user or a newly numbered one.
 */
#include "services/signin/FakeSignIn.h"

namespace tovira::services {

void FakeSignIn::SignInAnonymously(Completion<Result> done) {
    ++signInRequests;
    Result result;
    if (failures_ > 0) {
        --failures_;
        result.error = "the fake sign-in was told to fail";
    } else {
        // madeUsers_ is not reset by SignOut, so the next user gets a new id.
        if (currentUser.empty()) currentUser = "fake-user-" + std::to_string(++madeUsers_);
        result.succeeded = true;
        result.userId = currentUser;
    }
    completions.Complete(std::move(done), std::move(result));
}

void FakeSignIn::SignOut() {
    ++signOuts;
    currentUser.clear();
}

}  // namespace tovira::services
