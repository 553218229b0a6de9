/*
 * Serves configuration values from two layers: the defaults set by the game and the overrides read
 * from a local JSON file. Fetch reads the file into a waiting map, and nothing changes for readers
 * until Activate copies that map over the active one. Set the defaults before fetching, because
 * the check for unknown keys compares against them and is skipped when there are none.
 */
#include "services/remoteconfig/LocalRemoteConfig.h"

#include <nlohmann/json.hpp>

#include "engine/app/Log.h"
#include "engine/resources/Resources.h"
#include "engine/storage/RegularFile.h"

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
    if (file_.empty()) return {};
    const std::string name = file_.string();
    const engine::FileRead read =
        engine::ReadRegularFile(file_, engine::FileLimits{MaxFileBytes, true, file_.parent_path()});
    if (read.Missing()) return {};
    if (!read.text) {
        engine::Log::Error(name + ": " + read.error + "; the remote configuration keeps its defaults");
        return {};
    }
    // A refused file counts as one without overrides, so the next Activate also drops those of an
    // earlier fetch.
    return Parse(*read.text, name, defaults_).value_or(std::map<std::string, std::string>{});
}

std::optional<std::map<std::string, std::string>> LocalRemoteConfig::Parse(
    const std::string& text, const std::string& name, const std::map<std::string, std::string>& defaults) {
    std::map<std::string, std::string> out;
    try {
        const nlohmann::json doc = engine::Resources::ParseStrict(text);
        if (!doc.is_object()) throw std::runtime_error("/: must be an object of keys to values");
        // One bad value throws and refuses the whole file, so overrides are never applied in part.
        // Numbers, null and nested values are refused; booleans become the texts that ReadsTrue
        // understands.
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
            out[it.key()] = value;
        }
        // A misspelt key would leave its value at the default without a word.
        if (!defaults.empty())
            for (const auto& [key, value] : out)
                if (!defaults.count(key))
                    engine::Log::Warning(
                        name + ": unknown key \"" + engine::Resources::Excerpt(key, 40) +
                        "\" is not used; the keys are those of the configuration's defaults");
    } catch (const std::exception& e) {
        engine::Log::Error(engine::Resources::DescribeJsonError(name, e) +
                           "; the remote configuration keeps its defaults");
        return std::nullopt;
    }
    return out;
}

void LocalRemoteConfig::Fetch(Done done) {
    // A missing or refused file still ends as a successful fetch, only with an empty map; the log
    // is where a bad file shows.
    fetched_ = ReadFile();
    status_ = FetchStatus::Success;
    CompleteOnMainThread(std::move(done), Outcome{});
}

void LocalRemoteConfig::Activate() { active_ = fetched_; }

std::string LocalRemoteConfig::GetString(const std::string& key) const {
    // A key present with an empty text counts as found, so a file can blank out a default.
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

bool LocalRemoteConfig::GetBool(const std::string& key) const { return ReadsTrue(GetString(key)); }

}  // namespace tovira::services
