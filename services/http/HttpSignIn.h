#pragma once

#include <memory>

#include "services/http/HttpSession.h"
#include "services/signin/SignIn.h"

namespace tovira::services {

/// Anonymous sign-in on tovira-server: a new player gets an id and a bearer token from the
/// server, both kept in the saved data so that the player stays signed in across restarts.
class HttpSignIn final : public SignIn {
public:
    explicit HttpSignIn(std::shared_ptr<HttpSession> session);

    std::string CurrentUserId() const override;
    void SignInAnonymously(Completion<Result> done) override;
    /// Forgets the player here and revokes its token on the server (without waiting).
    void SignOut() override;

private:
    std::shared_ptr<HttpSession> session_;
};

}  // namespace tovira::services
