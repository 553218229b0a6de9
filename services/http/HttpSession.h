#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "services/http/HttpClient.h"
#include "services/store/DocumentStore.h"

namespace tovira::services {

/// What the online services share when they talk to tovira-server: its address, the one HTTP
/// client, and the signed-in player's id and token, kept in the device's saved data (the local
/// cloud's store) for that server only.
class HttpSession {
public:
    /// The collection and document that keep the player's id and token.
    static constexpr const char* SessionCollection = "server-signin";
    static constexpr const char* SessionId = "current";

    HttpSession(std::string serverUrl, std::shared_ptr<store::DocumentStore> savedData);

    const std::string& ServerUrl() const { return serverUrl_; }
    /// The player signed in on this server, or "" (also when the saved one was for another).
    std::string UserId() const;
    std::string Token() const;
    /// Keeps (or, with empty values, forgets) the signed-in player; "" when it was kept.
    std::string Keep(const std::string& userId, const std::string& token);

    /// A call's outcome as the services report it.
    struct Answer {
        bool reached = false;  // the server answered with a status below 500
        int status = 0;
        nlohmann::json body;  // discarded when the answer was not JSON
        std::string error;    // a sentence when the call did not succeed with 2xx
        std::string bytes;    // the answer as it came, for a call of `CallBytes`
    };
    /// Sends a request (with the token when `signedIn`) and hands the answer to `done` on the
    /// worker thread. A signed-in request refused with 401 means the server no longer knows the
    /// token (revoked, or its store restored from a backup): the token is forgotten, the game
    /// signs up anew (one log line says so), and the request goes again once as the new player,
    /// its path and body naming the new player's id instead of the old one.
    void Call(const std::string& method, const std::string& path, const std::string& body, bool signedIn,
              std::function<void(Answer)> done);

    /// As `Call`, for a body and an answer that are bytes (`application/octet-stream`) rather
    /// than JSON: a 2xx answer is taken whatever it holds, and handed over in `bytes` (and in
    /// `body` too when it is JSON).
    void CallBytes(const std::string& method, const std::string& path, std::string bytes, bool signedIn,
                   std::function<void(Answer)> done);

    /// The text field `name` of a JSON object, or "" when it is missing or not text.
    static std::string Text(const nlohmann::json& body, const char* name);

    /// `text` made safe as one path segment.
    static std::string Escape(const std::string& text);

private:
    void Send(std::string method, std::string path, std::string body, bool signedIn, bool mayHeal, bool bytes,
              std::function<void(Answer)> done);
    /// Signs up anew after `refused` was refused, then runs `then` (also when that failed).
    void Heal(const std::string& refused, std::function<void()> then);

    std::string serverUrl_;
    std::shared_ptr<store::DocumentStore> savedData_;
    // Touched on the client's worker only (every answer arrives there, one at a time). Declared
    // before the client, whose last answers run as it is destroyed.
    bool healing_ = false;
    std::vector<std::function<void()>> afterHeal_;
    HttpClient client_;
};

}  // namespace tovira::services
