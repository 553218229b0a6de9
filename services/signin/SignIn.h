#pragma once

#include <memory>
#include <string>

#include "services/core/Completion.h"

namespace tovira::services {

/// The anonymous sign-in service: one current user per installation, kept across restarts.
class SignIn {
public:
    struct Result {
        bool succeeded = false;
        std::string userId;  // the signed-in user, when it succeeded
        std::string error;   // why not, when it failed
    };

    virtual ~SignIn() = default;

    /// The current user's id, or "" when nobody is signed in. Answers at once, from what the
    /// last sign-in left on this device.
    virtual std::string CurrentUserId() const = 0;
    /// Signs in anonymously. With a current user, that user is the answer (signing in twice
    /// gives the same user); otherwise a new user is made and becomes the current one.
    virtual void SignInAnonymously(Completion<Result> done) = 0;
    /// Forgets the current user on this device; the next sign-in makes a new one.
    virtual void SignOut() = 0;

    /// The service the game uses: the one given to `Use`, else a null one (it logs once
    /// that nothing was wired; nobody is signed in and signing in fails).
    static SignIn& Instance();
    static void Use(std::shared_ptr<SignIn> service);
};

}  // namespace tovira::services
