#pragma once

#include <memory>

#include "services/signin/SignIn.h"
#include "services/store/DocumentStore.h"

namespace tovira::services {

/// Anonymous sign-in on this device: a new user is a random 128-bit id, and the current user
/// is kept in the local cloud's store, so it survives restarts.
class LocalSignIn final : public SignIn {
public:
    /// The collection and document that hold the current user.
    static constexpr const char* SessionCollection = "signin";
    static constexpr const char* SessionId = "current";

    explicit LocalSignIn(std::shared_ptr<store::DocumentStore> store);

    std::string CurrentUserId() const override;
    void SignInAnonymously(Completion<Result> done) override;
    void SignOut() override;

private:
    std::shared_ptr<store::DocumentStore> store_;
};

}  // namespace tovira::services
