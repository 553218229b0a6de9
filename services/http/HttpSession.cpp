/*
 * Sends the services' requests through one `HttpClient` and turns each raw response into an
 * `Answer` with a status, parsed JSON and a readable error. The signed-in player is not held in
 * memory: `Keep` writes the record, and `UserId` and `Token` read it from the saved data on each
 * call.
 */
#include "services/http/HttpSession.h"

#include <cctype>
#include <cstdio>

namespace tovira::services {

// Trailing slashes go because paths begin with one. It also lets a saved sign-in match whether or
// not the address was given with a slash.
HttpSession::HttpSession(std::string serverUrl, std::shared_ptr<store::DocumentStore> savedData)
    : serverUrl_(std::move(serverUrl)), savedData_(std::move(savedData)) {
    while (!serverUrl_.empty() && serverUrl_.back() == '/') serverUrl_.pop_back();
}

namespace {

// A missing field and one that holds a number both read as "".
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
    if (FieldText(*session, "server") != serverUrl_) return "";
    return FieldText(*session, "userId");
}

std::string HttpSession::Token() const {
    std::optional<store::Document> session;
    if (!savedData_->Get(SessionCollection, SessionId, session).ok || !session) return "";
    if (FieldText(*session, "server") != serverUrl_) return "";
    return FieldText(*session, "token");
}

std::string HttpSession::Keep(const std::string& userId, const std::string& token) {
    // The user id alone decides: when it is empty the record is deleted, whatever `token` holds.
    store::Outcome outcome =
        userId.empty() ? savedData_->Delete(SessionCollection, SessionId)
                       : savedData_->Replace(
                             SessionCollection,
                             {SessionId, {{"server", serverUrl_}, {"userId", userId}, {"token", token}}});
    return outcome.ok ? "" : outcome.error;
}

void HttpSession::Call(const std::string& method, const std::string& path, const std::string& body,
                       bool signedIn, std::function<void(Answer)> done) {
    HttpClient::Request request{method, serverUrl_ + path, body, {}};
    if (signedIn) {
        // The token is copied into the request now, so a later `Keep` does not affect a request
        // already queued.
        request.headers.push_back("Authorization: Bearer " + Token());
    }
    client_.Send(std::move(request), [done = std::move(done), path](HttpClient::Response response) {
        Answer answer;
        answer.status = response.status;
        // A 404 counts as reached; a 503 and a status of 0 do not.
        answer.reached = response.status > 0 && response.status < 500;
        // With `false` as the last argument, bad or empty input gives a discarded value and no
        // exception.
        answer.body = nlohmann::json::parse(response.body, nullptr, false);
        if (response.status == 0) {
            answer.error = "The server could not be reached: " + response.error;
        } else if (response.status < 200 || response.status >= 300) {
            std::string why =
                answer.body.is_object() && answer.body.contains("error") && answer.body["error"].is_string()
                    ? answer.body["error"].get<std::string>()
                    : "no explanation";
            answer.error =
                "The server refused " + path + " (" + std::to_string(response.status) + "): " + why;
        } else if (answer.body.is_discarded() && !response.body.empty()) {
            // A 2xx whose body is not JSON did not come from the expected server, so it counts as
            // not reached, though `status` keeps its value. An empty body is no error.
            answer.reached = false;
            answer.error = "The server's answer to " + path + " was not JSON";
        }
        done(std::move(answer));
    });
}

std::string HttpSession::Text(const nlohmann::json& body, const char* name) {
    if (!body.is_object()) return "";
    auto found = body.find(name);
    return found != body.end() && found->is_string() ? found->get<std::string>() : "";
}

std::string HttpSession::Escape(const std::string& text) {
    std::string out;
    // Works on bytes, so "a/b" becomes "a%2Fb" and stays one segment. The unsigned type matters:
    // `std::isalnum` is undefined for negative values.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

}  // namespace tovira::services
