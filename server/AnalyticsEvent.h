#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tovira::server {

/// One event of the analytics or the attribution service, as a game sends it. Its uuid, made
/// by the game, lets a retried batch deliver each event once.
struct AnalyticsEvent {
    static constexpr size_t MaxBatch = 500;
    static constexpr size_t MaxParams = 16;

    std::string uuid;             // lower-case 8-4-4-4-12 hexadecimal
    std::string kind;             // "analytics" or "attribution"
    std::string name;             // letters, digits and '_', at most 64
    nlohmann::json params;        // an object of short strings and integers
    std::optional<int64_t> time;  // the game's clock, milliseconds since 1970, when given

    /// A batch `{"events": [...]}`; on a fault, the error names the event's index and field.
    struct Batch {
        std::vector<AnalyticsEvent> events;
        std::string error;
    };
    static Batch FromJson(const nlohmann::json& body);
};

/// An event as the store keeps it, for the export.
struct StoredEvent {
    AnalyticsEvent event;
    std::string userId;
    int64_t receivedAt = 0;  // microseconds since 1970, the server's clock

    nlohmann::json ToJson() const;
};

}  // namespace tovira::server
