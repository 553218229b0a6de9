/*
 * Signs a player in without credentials by asking the server for a new user, and keeps the
 * returned id and token through `HttpSession`. The saved record decides who is signed in, so a
 * sign-in succeeds only after `Keep` has stored it.
 */
#include "services/http/HttpSignIn.h"

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "services/store/DocumentStore.h"

namespace tovira::services {

HttpSignIn::HttpSignIn(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

std::string HttpSignIn::CurrentUserId() const { return session_->UserId(); }

void HttpSignIn::SignInAnonymously(Completion<Result> done) {
    // A player already kept for this server is returned without a request; otherwise each start
    // would create another user.
    if (std::string current = CurrentUserId(); !current.empty()) {
        CompleteOnMainThread(std::move(done), Result{true, current, ""});
        return;
    }
    session_->Call("POST", "/v1/users", "", false,
                   [session = session_, done = std::move(done)](HttpSession::Answer answer) mutable {
                       Result result;
                       std::string userId = HttpSession::Text(answer.body, "userId");
                       std::string token = HttpSession::Text(answer.body, "token");
                       // Only 201 counts as a new user; even a 200 is reported as a failure.
                       if (answer.status != 201) {
                           result.error = "Sign-in failed. " + answer.error;
                       } else if (!store::DocumentStore::CheckId(userId).empty() || token.size() != 43) {
                           result.error = "Sign-in failed: the server's answer holds no user id and token";
                       } else if (auto kept = session->Keep(userId, token); !kept.empty()) {
                           // An id that could not be saved is not reported as signed in, since
                           // `CurrentUserId` would not find it.
                           result.error = "Sign-in could not keep the new user: " + kept;
                       } else {
                           result.succeeded = true;
                           result.userId = userId;
                       }
                       CompleteOnMainThread(std::move(done), std::move(result));
                   });
}

void HttpSignIn::SignOut() {
    if (CurrentUserId().empty()) return;
    // The revoke goes with the token in its header, so it is sent before the token is forgotten.
    session_->Call("POST", "/v1/auth/revoke", "", true, [](HttpSession::Answer) {});
    // Does not wait for the revoke's answer, which is ignored, so signing out also works offline.
    if (auto forgotten = session_->Keep("", ""); !forgotten.empty())
        engine::Log::Error("Signing out could not forget the current user: " + forgotten);
}

}  // namespace tovira::services
