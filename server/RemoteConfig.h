#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovira::server {

/// The remote configuration that the server hands to every game: four keys, each with a type
/// and a default that holds until an admin sets it.
class RemoteConfig {
public:
    enum class Type { Text, Boolean };
    struct Key {
        std::string name;
        Type type;
        std::string defaultValue;
    };

    /// The four keys, in the order `config list` shows them.
    static const std::vector<Key>& Keys();
    static const Key* Find(const std::string& name);

    /// The error for a value that `key` cannot take, or nothing when it can. Booleans are
    /// "true" or "false"; the store address is empty or an http(s) address.
    static std::optional<std::string> Check(const Key& key, const std::string& value);

    /// Every key with its stored value or its default, typed for the wire.
    static nlohmann::json ToJson(const std::map<std::string, std::string>& stored);
};

}  // namespace tovira::server
