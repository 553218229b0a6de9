/*
 * Serves configuration values from three maps: the defaults, what the last Fetch read from the
 * file, and what Activate made current. A fetch therefore changes no value that is read until
 * Activate copies it over. Replies are always posted through CompleteOnMainThread, although the
 * work itself is done inside the call.
 */
#include "services/remoteconfig/LocalRemoteConfig.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"

namespace tovira::services {

LocalRemoteConfig::LocalRemoteConfig(std::filesystem::path file) : file_(std::move(file)) {}

void LocalRemoteConfig::CheckDependencies(Completion<bool> done) {
    CompleteOnMainThread(std::move(done), true);
}

void LocalRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults, Done done) {
    defaults_ = defaults;
    CompleteOnMainThread(std::move(done), Outcome{});
}

std::map<std::string, std::string> LocalRemoteConfig::ReadFile() const {
    std::error_code ec;
    // No path or no such file is a normal state and gives an empty map without a log entry.
    if (file_.empty() || !std::filesystem::exists(file_, ec)) return {};
    const std::string name = file_.string();
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    // Catches a file that exists but could not be opened.
    if (!in) {
        engine::Log::Error(name + ": cannot be read; the remote configuration keeps its defaults");
        return {};
    }
    std::map<std::string, std::string> out;
    try {
        const nlohmann::json doc = nlohmann::json::parse(text.str());
        // Thrown here to share the handler below with the parser's own exceptions, so each kind of
        // bad content is logged once in the same form.
        if (!doc.is_object()) throw std::runtime_error("/: must be an object of keys to values");
        for (auto it = doc.begin(); it != doc.end(); ++it) {
            const nlohmann::json& v = it.value();
            std::string value;
            if (v.is_boolean())
                value = v.get<bool>() ? "true" : "false";
            else if (v.is_string())
                value = v.get<std::string>();
            else
                throw std::runtime_error("/" + it.key() + ": must be a string or true/false");
            if (value.size() > MaxValueLength)
                throw std::runtime_error("/" + it.key() + ": longer than " + std::to_string(MaxValueLength) +
                                         " characters");
            // Booleans are stored as text: true becomes "true", which ReadsTrue accepts again in
            // GetBool.
            out[it.key()] = value;
        }
    } catch (const std::exception& e) {
        engine::Log::Error(name + ": " + e.what() + "; the remote configuration keeps its defaults");
        // One bad entry refuses the whole file; the entries already collected in out are dropped
        // with it.
        return {};
    }
    return out;
}

void LocalRemoteConfig::Fetch(Done done) {
    fetched_ = ReadFile();
    // Success even when the file is missing or refused: ReadFile then gives an empty map, and
    // after Activate every key falls back to its default.
    status_ = FetchStatus::Success;
    CompleteOnMainThread(std::move(done), Outcome{});
}

void LocalRemoteConfig::Activate() { active_ = fetched_; }

std::string LocalRemoteConfig::GetString(const std::string& key) const {
    // An active entry wins even when its value is empty; the default is used only when the key is
    // absent.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

bool LocalRemoteConfig::GetBool(const std::string& key) const { return ReadsTrue(GetString(key)); }

}  // namespace tovira::services
