/*
 * Builds event records and turns them into and back from the JSON object that represents them.
 * ToJson writes six fields, and FromJson looks for the same six by key and type, so a key renamed
 * in one must be renamed in the other or stored records stop being readable.
 */
#include "services/analytics/AnalyticsEvent.h"

#include <chrono>

#include "services/analytics/Uuid.h"

namespace tovira::services {

AnalyticsEvent AnalyticsEvent::Make(std::string session, std::string kind, std::string name,
                                    nlohmann::json params) {
    AnalyticsEvent e;
    e.uuid = NewUuid();
    e.session = std::move(session);
    e.kind = std::move(kind);
    e.name = std::move(name);
    // A parameter may carry text the game cannot vouch for (a name the player typed): broken
    // UTF-8 becomes U+FFFD here, so that queueing and sending it never throw.
    e.params =
        params.is_object()
            ? nlohmann::json::parse(params.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))
            : nlohmann::json::object();
    // Wall-clock time, because the value must still mean something in a later run, which a steady
    // clock cannot promise.
    e.time = std::chrono::duration_cast<std::chrono::milliseconds>(
                 std::chrono::system_clock::now().time_since_epoch())
                 .count();
    return e;
}

nlohmann::json AnalyticsEvent::ToJson() const {
    return {{"uuid", uuid}, {"session", session}, {"kind", kind},
            {"name", name}, {"params", params},   {"time", time}};
}

std::optional<AnalyticsEvent> AnalyticsEvent::FromJson(const nlohmann::json& json, std::string& error) {
    if (!json.is_object()) {
        error = "an event is not a JSON object";
        return std::nullopt;
    }
    AnalyticsEvent e;
    // Each pair ties a key to the member it fills, so the four text fields share one check, and
    // the first bad one ends the read with its key in the error.
    for (auto [key, field] : {std::pair{"uuid", &e.uuid}, std::pair{"session", &e.session},
                              std::pair{"kind", &e.kind}, std::pair{"name", &e.name}}) {
        auto it = json.find(key);
        if (it == json.end() || !it->is_string()) {
            error = std::string("an event has no text field \"") + key + "\"";
            return std::nullopt;
        }
        *field = it->get<std::string>();
    }
    auto params = json.find("params");
    if (params == json.end() || !params->is_object()) {
        error = "an event has no object field \"params\"";
        return std::nullopt;
    }
    e.params = *params;
    auto time = json.find("time");
    // A JSON float does not count as an integer: 5 passes, 5.0 is refused.
    if (time == json.end() || !time->is_number_integer()) {
        error = "an event has no whole-number field \"time\"";
        return std::nullopt;
    }
    e.time = time->get<std::int64_t>();
    // The text check above accepts an empty string, but the queue finds an event by its uuid when
    // removing it.
    if (e.uuid.empty()) {
        error = "an event has an empty \"uuid\"";
        return std::nullopt;
    }
    return e;
}

}  // namespace tovira::services
