#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace tovira::services {

/// One event as it is queued and delivered: a unique id that lets a receiver drop repeats,
/// the run it came from, the service it was sent to (`kind`: "analytics" or "attribution"),
/// its name, its parameters (an object) and when it was sent (milliseconds since 1970, UTC),
/// the fields and names of tovira-server's events plus `session`.
struct AnalyticsEvent {
    std::string uuid;
    std::string session;
    std::string kind;
    std::string name;
    nlohmann::json params = nlohmann::json::object();
    std::int64_t time = 0;

    /// A new event with a fresh uuid and the current time.
    static AnalyticsEvent Make(std::string session, std::string kind, std::string name,
                               nlohmann::json params);

    nlohmann::json ToJson() const;
    /// Refuses (nothing, and `error` says which field) a record that lacks a field or has one
    /// of the wrong type.
    static std::optional<AnalyticsEvent> FromJson(const nlohmann::json& json, std::string& error);
};

}  // namespace tovira::services
