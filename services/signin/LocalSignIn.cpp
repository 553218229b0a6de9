/*
 * Keeps the current user as a single document in the store and signs in by reading it or, when
 * there is none, writing a new one. No user is cached here, so every question about the current
 * user goes to the store. SignInAnonymously does its work inside the call and posts only the reply
 * through CompleteOnMainThread.
 */
#include "services/signin/LocalSignIn.h"

#include <random>

#include "engine/app/Log.h"

namespace tovira::services {
namespace {

std::string NewUserId() {
    std::random_device source;
    std::string id;
    static constexpr char kHex[] = "0123456789abcdef";
    // Four 32-bit numbers of eight hex digits each give 32 characters. The lowest four bits come
    // first: 0x1234abcd is written as "dcba4321".
    for (int i = 0; i < 4; ++i) {
        std::uint32_t bits = source();
        for (int j = 0; j < 8; ++j, bits >>= 4) id += kHex[bits & 0xf];
    }
    return id;
}

}  // namespace

LocalSignIn::LocalSignIn(std::shared_ptr<store::DocumentStore> store) : store_(std::move(store)) {}

std::string LocalSignIn::CurrentUserId() const {
    std::optional<store::Document> session;
    if (!store_->Get(SessionCollection, SessionId, session).ok || !session) return "";
    const auto found = session->fields.find("userId");
    const auto* id = found == session->fields.end() ? nullptr : std::get_if<std::string>(&found->second);
    // A missing field, a number in its place or an id the store would not accept all count as
    // nobody signed in, so the next sign-in makes a new user.
    return id && store::DocumentStore::CheckId(*id).empty() ? *id : "";
}

void LocalSignIn::SignInAnonymously(Completion<Result> done) {
    Result result;
    std::optional<store::Document> session;
    // Read here as well because CurrentUserId answers "" both for no user and for a failed read.
    // Without this check a passing read error would replace the player's id with a new one.
    const auto read = store_->Get(SessionCollection, SessionId, session);
    if (!read.ok) {
        result.error = "Sign-in could not read the current user: " + read.error;
        CompleteOnMainThread(std::move(done), std::move(result));
        return;
    }
    if (std::string current = CurrentUserId(); !current.empty()) {
        result.succeeded = true;
        result.userId = current;
    } else {
        const std::string id = NewUserId();
        const auto written = store_->Replace(SessionCollection, store::Document{SessionId, {{"userId", id}}});
        result.succeeded = written.ok;
        // The new id is handed out only once it is stored; otherwise the player would be someone
        // else at the next sign-in.
        if (written.ok)
            result.userId = id;
        else
            result.error = "Sign-in could not keep the new user: " + written.error;
    }
    CompleteOnMainThread(std::move(done), std::move(result));
}

void LocalSignIn::SignOut() {
    if (const auto deleted = store_->Delete(SessionCollection, SessionId); !deleted.ok)
        engine::Log::Error("Signing out could not forget the current user: " + deleted.error);
}

}  // namespace tovira::services
