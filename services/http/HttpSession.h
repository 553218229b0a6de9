#pragma once

#include <functional>
#include <memory>
#include <string>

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
    };
    /// Sends a request (with the token when `signedIn`) and hands the answer to `done` on the
    /// worker thread.
    void Call(const std::string& method, const std::string& path, const std::string& body, bool signedIn,
              std::function<void(Answer)> done);

    /// The text field `name` of a JSON object, or "" when it is missing or not text.
    static std::string Text(const nlohmann::json& body, const char* name);

    /// `text` made safe as one path segment.
    static std::string Escape(const std::string& text);

private:
    std::string serverUrl_;
    std::shared_ptr<store::DocumentStore> savedData_;
    HttpClient client_;
};

}  // namespace tovira::services
