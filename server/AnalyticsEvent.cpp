/*
 * Turns the body of an events request into checked events, and stored events back into JSON. A
 * batch is accepted whole or not at all: the events are checked in order, and the first fault
 * empties the list and leaves only its message. A caller therefore tests the error first; an empty
 * error with no events means an empty batch.
 */
#include "server/AnalyticsEvent.h"

#include <fmt/format.h>

#include <cctype>

namespace tovira::server {

namespace {

constexpr size_t MaxNameLength = 64;
constexpr size_t MaxParamValueBytes = 256;

// Checks the shape and lower-cases the text in place, so that one uuid sent in capitals and in
// small letters compares equal. On false the text may be partly changed already. Dashes belong at
// indexes 8, 13, 18 and 23; the version digit is not checked.
bool IsUuid(std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        char& c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-') return false;
            continue;
        }
        // The cast matters: a byte above 127 may be a negative char, for which isxdigit is
        // undefined.
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return true;
}

bool IsName(const std::string& text) {
    if (text.empty() || text.size() > MaxNameLength) {
        return false;
    }
    for (char c : text) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    }
    return true;
}

// Returns the message of the first fault, or an empty text when all is well. Lengths are counted
// in bytes, so a text outside ASCII reaches the limit with fewer characters.
std::string CheckParams(const nlohmann::json& params) {
    if (!params.is_object()) {
        return "\"params\" must be an object";
    }
    if (params.size() > AnalyticsEvent::MaxParams) {
        return fmt::format("\"params\" has more than {} entries", AnalyticsEvent::MaxParams);
    }
    for (const auto& [key, value] : params.items()) {
        // An event without parameter carries the one entry "" -> "", so an empty key is sound.
        if (key.size() > MaxNameLength) {
            return fmt::format("\"params\" has a key longer than {} bytes", MaxNameLength);
        }
        if (value.is_string()) {
            if (value.get_ref<const std::string&>().size() > MaxParamValueBytes) {
                return fmt::format("\"params\" value of \"{}\" is longer than {} bytes", key,
                                   MaxParamValueBytes);
            }
        } else if (!value.is_number_integer()) {
            return fmt::format("\"params\" value of \"{}\" must be a string or an integer", key);
        }
    }
    return {};
}

}  // namespace

AnalyticsEvent::Batch AnalyticsEvent::FromJson(const nlohmann::json& body) {
    Batch batch;
    if (!body.is_object() || !body.contains("events") || !body["events"].is_array()) {
        batch.error = "the body must be an object with an array \"events\"";
        return batch;
    }
    const auto& list = body["events"];
    if (list.size() > MaxBatch) {
        batch.error = fmt::format("\"events\" has more than {} events", MaxBatch);
        return batch;
    }
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& item = list[i];
        // Drops the events already accepted, so that no caller stores half a batch. A fault in the
        // third event reads "events[2]: ...".
        auto fail = [&](const std::string& what) {
            batch.events.clear();
            batch.error = fmt::format("events[{}]: {}", i, what);
            return batch;
        };
        if (!item.is_object()) return fail("must be an object");
        for (const auto& [key, value] : item.items()) {
            // An unknown field is an error, so a misspelt "time" is reported instead of being
            // silently lost. The message quotes at most 64 bytes of it.
            if (key != "uuid" && key != "kind" && key != "name" && key != "params" && key != "time") {
                return fail(fmt::format("field \"{}\" is not a field of an event", key.substr(0, 64)));
            }
        }
        AnalyticsEvent event;
        if (!item.contains("uuid") || !item["uuid"].is_string())
            return fail("field \"uuid\" must be a string");
        event.uuid = item["uuid"].get<std::string>();
        if (!IsUuid(event.uuid))
            return fail("field \"uuid\" must be a uuid such as 123e4567-e89b-12d3-a456-426614174000");
        if (!item.contains("kind") || !item["kind"].is_string() ||
            (item["kind"] != "analytics" && item["kind"] != "attribution")) {
            return fail("field \"kind\" must be \"analytics\" or \"attribution\"");
        }
        event.kind = item["kind"].get<std::string>();
        if (!item.contains("name") || !item["name"].is_string() || !IsName(item["name"].get<std::string>())) {
            return fail("field \"name\" must be 1 to 64 letters, digits or '_'");
        }
        event.name = item["name"].get<std::string>();
        // Only a missing "params" becomes an empty object; an explicit null stays null and fails
        // the check below.
        event.params = item.value("params", nlohmann::json::object());
        if (auto error = CheckParams(event.params); !error.empty()) return fail(error);
        if (item.contains("time")) {
            const auto& time = item["time"];
            // The upper bound is 2^53, up to which a double holds integers exactly. An unsigned
            // number too large for int64_t turns negative in the conversion and is refused too:
            // 18446744073709551615 becomes -1.
            if (!time.is_number_integer() || time.get<int64_t>() < 0 ||
                time.get<int64_t>() > (int64_t{1} << 53)) {
                return fail("field \"time\" must be milliseconds since 1970, an integer");
            }
            event.time = time.get<int64_t>();
        }
        batch.events.push_back(std::move(event));
    }
    return batch;
}

nlohmann::json StoredEvent::ToJson() const {
    nlohmann::json json = {{"uuid", event.uuid},     {"kind", event.kind}, {"name", event.name},
                           {"params", event.params}, {"userId", userId},   {"receivedAt", receivedAt}};
    // The key is written even without a time, as null, so that exported events have the same
    // fields.
    json["time"] = event.time ? nlohmann::json(*event.time) : nlohmann::json(nullptr);
    return json;
}

}  // namespace tovira::server
