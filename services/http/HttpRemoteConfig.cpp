/*
 * Keeps remote settings in three layers: defaults, values fetched from the server, and active
 * values. `Fetch` fills only the fetched layer; `Activate` copies it to the active one, which
 * `GetString` searches before the defaults. A fetched value is therefore not visible until
 * `Activate` runs after the fetch has completed.
 */
#include "services/http/HttpRemoteConfig.h"

namespace tovira::services {

HttpRemoteConfig::HttpRemoteConfig(std::shared_ptr<HttpSession> session) : session_(std::move(session)) {}

void HttpRemoteConfig::CheckDependencies(Completion<bool> done) {
    CompleteOnMainThread(std::move(done), true);
}

void HttpRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults, Done done) {
    defaults_ = defaults;
    CompleteOnMainThread(std::move(done), Outcome{});
}

void HttpRemoteConfig::Fetch(Done done) {
    session_->Call(
        "GET", "/v1/config", "", false,
        [state = state_, done = std::move(done)](HttpSession::Answer answer) mutable {
            std::map<std::string, std::string> values;
            bool sound = answer.status == 200 && answer.body.is_object();
            if (sound) {
                for (const auto& [key, value] : answer.body.items()) {
                    if (value.is_boolean()) {
                        values[key] = value.get<bool>() ? "true" : "false";
                    } else if (value.is_string() && value.get_ref<const std::string&>().size() <= 2048) {
                        values[key] = value.get<std::string>();
                    } else {
                        // One number, null, list or overlong text makes the whole answer unsound:
                        // {"a": true, "b": 5} changes neither setting.
                        sound = false;
                    }
                }
            }
            // The state changes on the main thread, with the completion.
            engine::Application::Dispatch(
                [state, sound, values = std::move(values), done = std::move(done)]() mutable {
                    if (sound) {
                        // The fetched set is replaced, not merged, so a key the server no longer
                        // sends falls back to its default after the next `Activate`.
                        state->fetched = std::move(values);
                        state->status = FetchStatus::Success;
                    } else {
                        state->status = FetchStatus::Failure;
                    }
                    Outcome outcome;
                    outcome.isFaulted = !sound;
                    // Called after the state is written, so `done` can call `Activate` at once and
                    // get the new values.
                    if (done) done(outcome);
                });
        });
}

void HttpRemoteConfig::Activate() { active_ = state_->fetched; }

std::string HttpRemoteConfig::GetString(const std::string& key) const {
    // An active value wins even when it is empty; the default is used only when the key is absent.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

bool HttpRemoteConfig::GetBool(const std::string& key) const { return ReadsTrue(GetString(key)); }

}  // namespace tovira::services
