/*
 * Sends requests to one server, signed in when asked, and turns raw responses into `Answer`
 * values. `Call` and `CallBytes` both go through `Send`, which reads the player from the saved
 * data for each request. A 401 to a signed-in request leads to `Heal`, which signs up anew, keeps
 * the new player and then lets the waiting requests go again. The second sending may not heal, so
 * another 401 is reported instead of looping.
 */
#include "services/http/HttpSession.h"

#include <cctype>
#include <cstdio>

#include "engine/app/Log.h"

namespace tovira::services {

// Trailing slashes go because paths begin with one, and because the address is compared as text
// with the saved one: with and without a slash must count as the same server.
HttpSession::HttpSession(std::string serverUrl, std::shared_ptr<store::DocumentStore> savedData)
    : serverUrl_(std::move(serverUrl)), savedData_(std::move(savedData)) {
    while (!serverUrl_.empty() && serverUrl_.back() == '/') serverUrl_.pop_back();
}

namespace {

std::string FieldText(const store::Document& document, const char* name) {
    auto found = document.fields.find(name);
    if (found == document.fields.end()) return "";
    const auto* text = std::get_if<std::string>(&found->second);
    return text ? *text : "";
}

}  // namespace

std::string HttpSession::UserId() const {
    std::optional<store::Document> session;
    if (!savedData_->Get(SessionCollection, SessionId, session).ok || !session) return "";
    // Without this comparison, a player saved for one server would be presented to another after
    // the address changes.
    if (FieldText(*session, "server") != serverUrl_) return "";
    return FieldText(*session, "userId");
}

std::string HttpSession::Token() const {
    std::optional<store::Document> session;
    if (!savedData_->Get(SessionCollection, SessionId, session).ok || !session) return "";
    if (FieldText(*session, "server") != serverUrl_) return "";
    return FieldText(*session, "token");
}

// Address, id and token are written as one document, so a new id is not stored beside an old
// token. An empty `userId` deletes the document, whatever `token` holds.
std::string HttpSession::Keep(const std::string& userId, const std::string& token) {
    store::Outcome outcome =
        userId.empty() ? savedData_->Delete(SessionCollection, SessionId)
                       : savedData_->Replace(
                             SessionCollection,
                             {SessionId, {{"server", serverUrl_}, {"userId", userId}, {"token", token}}});
    return outcome.ok ? "" : outcome.error;
}

namespace {

HttpSession::Answer Judge(const std::string& path, HttpClient::Response& response, bool bytes) {
    HttpSession::Answer answer;
    answer.status = response.status;
    answer.reached = response.status > 0 && response.status < 500;
    const bool taken = bytes && response.status >= 200 && response.status < 300;
    // With exceptions off, a body that does not parse gives a discarded value instead of throwing.
    // This has to come before the move into `bytes` below, which empties `response.body`.
    answer.body = nlohmann::json::parse(response.body, nullptr, false);
    if (response.status == 0) {
        answer.error = "The server could not be reached: " + response.error;
    } else if (response.status < 200 || response.status >= 300) {
        std::string why =
            answer.body.is_object() && answer.body.contains("error") && answer.body["error"].is_string()
                ? answer.body["error"].get<std::string>()
                : "no explanation";
        answer.error = "The server refused " + path + " (" + std::to_string(response.status) + "): " + why;
    } else if (taken) {
        answer.bytes = std::move(response.body);
    } else if (answer.body.is_discarded() && !response.body.empty()) {
        // A 2xx with text that is not JSON, such as a web page, counts as not having reached the
        // server. An empty 2xx body is no error, but leaves `body` discarded.
        answer.reached = false;
        answer.error = "The server's answer to " + path + " was not JSON";
    }
    return answer;
}

/// `text` with every `from` replaced by `to`.
std::string Renamed(std::string text, const std::string& from, const std::string& to) {
    // An empty `from` would match at every position and the loop would not end.
    if (from.empty() || from == to) return text;
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

}  // namespace

void HttpSession::Call(const std::string& method, const std::string& path, const std::string& body,
                       bool signedIn, std::function<void(Answer)> done) {
    Send(method, path, body, signedIn, true, false, std::move(done));
}

void HttpSession::CallBytes(const std::string& method, const std::string& path, std::string bytes,
                            bool signedIn, std::function<void(Answer)> done) {
    Send(method, path, std::move(bytes), signedIn, true, true, std::move(done));
}

void HttpSession::Send(std::string method, std::string path, std::string body, bool signedIn, bool mayHeal,
                       bool bytes, std::function<void(Answer)> done) {
    const std::string token = signedIn ? Token() : "";
    // Read before sending, because `Heal` replaces the saved player and the old id is needed to
    // find it in the path and body. The body is copied into the request below so that the original
    // is left for a second sending.
    const std::string userId = signedIn ? UserId() : "";
    HttpClient::Request request{method, serverUrl_ + path, body, {}};
    if (signedIn) {
        request.headers.push_back("Authorization: Bearer " + token);
    }
    if (bytes) request.headers.push_back("Content-Type: application/octet-stream");
    client_.Send(std::move(request), [this, method = std::move(method), path = std::move(path),
                                      body = std::move(body), signedIn, mayHeal, bytes, token, userId,
                                      done = std::move(done)](HttpClient::Response response) mutable {
        // A request that went out without a token is not healed: its 401 goes to `done` like any
        // other refusal.
        if (signedIn && mayHeal && response.status == 401 && !token.empty()) {
            Heal(token, [this, method = std::move(method), path = std::move(path), body = std::move(body),
                         userId, bytes, done = std::move(done)]() mutable {
                const std::string now = UserId();
                // Bytes are no document naming the player: they go as they were.
                std::string again = bytes ? std::move(body) : Renamed(body, userId, now);
                Send(std::move(method), Renamed(path, userId, now), std::move(again), true, false, bytes,
                     std::move(done));
            });
            return;
        }
        done(Judge(path, response, bytes));
    });
}

void HttpSession::Heal(const std::string& refused, std::function<void()> then) {
    // Added before the test of `healing_`, so a request refused during a running sign-up also
    // waits for it.
    afterHeal_.push_back(std::move(then));
    if (healing_) return;  // one sign-up for every request refused meanwhile
    auto runWaiting = [this] {
        // The list is taken out before its entries run, so one added meanwhile lands in the
        // emptied member and does not disturb the loop.
        auto waiting = std::move(afterHeal_);
        afterHeal_.clear();
        for (auto& next : waiting) next();
    };
    // Two requests may go out with token A. The first 401 brings token B; when the second 401
    // arrives, `refused` is A but the saved token is B, so it is just sent again without another
    // sign-up.
    if (const std::string current = Token(); !current.empty() && current != refused) {
        runWaiting();  // an earlier refusal has healed already
        return;
    }
    healing_ = true;
    // Read before `Keep` deletes it, for the log lines below.
    const std::string formerId = UserId();
    if (auto forgotten = Keep("", ""); !forgotten.empty()) {
        engine::Log::Error("Could not forget the token the server refused: " + forgotten);
    }
    // Goes straight to the client, not through `Send`, so a refused sign-up cannot start healing
    // again.
    client_.Send({"POST", serverUrl_ + "/v1/users", "", {}}, [this, formerId,
                                                              runWaiting](HttpClient::Response response) {
        auto body = nlohmann::json::parse(response.body, nullptr, false);
        const std::string userId = Text(body, "userId");
        const std::string token = Text(body, "token");
        // `Keep` stands last so that nothing is stored unless the status, id and token length
        // pass. A failure to store counts as a failed sign-up.
        if (response.status == 201 && store::DocumentStore::CheckId(userId).empty() && token.size() == 43 &&
            Keep(userId, token).empty()) {
            engine::Log::Warning("The server no longer knows this game's player " + formerId +
                                 " (its token was refused): signed up anew as " + userId +
                                 "; the progress saved here goes up as the new player's");
        } else {
            engine::Log::Warning("The server no longer knows this game's player " + formerId +
                                 ", and signing up anew failed (" + std::to_string(response.status) +
                                 "): the next start tries again");
        }
        // Cleared first, so that a later refusal can start a new sign-up. The waiting requests run
        // after a failure too; otherwise their `done` would not be called.
        healing_ = false;
        runWaiting();
    });
}

std::string HttpSession::Text(const nlohmann::json& body, const char* name) {
    if (!body.is_object()) return "";
    auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : "";
}

std::string HttpSession::Escape(const std::string& text) {
    std::string out;
    // Works byte by byte: a space becomes `%20`, a slash `%2F`, and a two-byte UTF-8 "é" becomes
    // `%C3%A9`. The type is unsigned because `isalnum` is undefined for negative values.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // Room for the percent sign, two hex digits and the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace tovira::services
