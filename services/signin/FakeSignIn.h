#pragma once

#include <string>

#include "services/core/HeldCompletions.h"
#include "services/signin/SignIn.h"

namespace tovira::services {

/// Sign-in in memory, for tests: new users are "fake-user-1", "fake-user-2", …; requests can be
/// made to fail or to wait.
class FakeSignIn final : public SignIn {
public:
    std::string CurrentUserId() const override { return currentUser; }
    void SignInAnonymously(Completion<Result> done) override;
    void SignOut() override;

    /// The next `count` sign-in requests fail.
    void FailNext(int count = 1) { failures_ = count; }
    /// Completions wait until `SetHolding(false)` or `completions.Release()`.
    HeldCompletions completions;

    std::string currentUser;
    int signInRequests = 0;
    int signOuts = 0;

private:
    int failures_ = 0;
    int madeUsers_ = 0;
};

}  // namespace tovira::services
