/*
 * Builds everything on one static table of keys: lookup by name, the check of a value before it is
 * set, and the JSON object sent to the games. Check reports a problem as text instead of throwing.
 * ToJson does not check again, so a value has to pass Check before it is stored.
 */
#include "server/RemoteConfig.h"

#include <fmt/format.h>

#ifndef TOVIRA_SERVER_VERSION
#define TOVIRA_SERVER_VERSION "0.0.0"
#endif

namespace tovira::server {

namespace {

constexpr size_t MaxValueBytes = 1024;

}  // namespace

const std::vector<RemoteConfig::Key>& RemoteConfig::Keys() {
    // The published version defaults to this build's, the version of the game released with it.
    static const std::vector<Key> keys = {
        {"Tovira_current_version", Type::Text, TOVIRA_SERVER_VERSION},
        {"Tovira_require_force_update", Type::Boolean, "false"},
        {"Tovira_store_url_android", Type::Text, ""},
        {"Tovira_reward_ad_off", Type::Boolean, "false"},
    };
    return keys;
}

// The pointer stays valid for the whole run, since the table is static and const.
const RemoteConfig::Key* RemoteConfig::Find(const std::string& name) {
    for (const auto& key : Keys()) {
        if (key.name == name) {
            return &key;
        }
    }
    return nullptr;
}

std::optional<std::string> RemoteConfig::Check(const Key& key, const std::string& value) {
    if (value.size() > MaxValueBytes) {
        return fmt::format("{}: the value is longer than {} bytes", key.name, MaxValueBytes);
    }
    // Read as unsigned, the bytes of UTF-8 text from 0x80 up pass; as negative signed chars they
    // would count as below 0x20.
    for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7f) {
            return fmt::format("{}: the value holds a control character", key.name);
        }
    }
    if (key.type == Type::Boolean && value != "true" && value != "false") {
        return fmt::format("{}: the value must be true or false, not \"{}\"", key.name, value);
    }
    if (key.name == "Tovira_store_url_android" && !value.empty() && !value.starts_with("https://") &&
        !value.starts_with("http://")) {
        return fmt::format("{}: the value must be empty or an http:// or https:// address", key.name);
    }
    if (key.name == "Tovira_current_version" && value.empty()) {
        return fmt::format("{}: the version must not be empty", key.name);
    }
    return std::nullopt;
}

nlohmann::json RemoteConfig::ToJson(const std::map<std::string, std::string>& stored) {
    nlohmann::json json = nlohmann::json::object();
    // Going by the table leaves out stored keys that it does not know.
    for (const auto& key : Keys()) {
        auto found = stored.find(key.name);
        const std::string& value = found != stored.end() ? found->second : key.defaultValue;
        if (key.type == Type::Boolean) {
            // A real JSON boolean; stored text other than "true" comes out as false.
            json[key.name] = value == "true";
        } else {
            json[key.name] = value;
        }
    }
    return json;
}

}  // namespace tovira::server
