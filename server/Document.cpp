/*
 * Converts a player's document between JSON and the Document struct. FromJson walks the body key
 * by key, stops at the first bad field and returns its message in Parsed::error, leaving
 * Parsed::document unset; the finished document is moved in after the last key has passed. ToJson
 * goes the other way and leaves out absent fields instead of writing null.
 */
#include "server/Document.h"

#include <fmt/format.h>

#include <limits>

namespace tovira::server {

namespace {

bool IsCleanName(const std::string& text) {
    // The parser has already refused ill-formed UTF-8; control characters are refused here so
    // that a name cannot break a line of the ranking screen or of an exported log.
    for (unsigned char c : text) {
        // The loop variable is unsigned on purpose: where char is signed, the bytes of non-ASCII
        // UTF-8 would be negative, fall below 0x20 and be refused.
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

// The JSON library keeps unsigned and signed integers apart, so each kind is checked in its own
// type before narrowing. 2147483647 passes, 2147483648 and -1 give nothing, and so does 5.0, which
// is parsed as a float.
std::optional<int32_t> ReadInteger(const nlohmann::json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<int32_t>(v);
    }
    auto v = value.get<int64_t>();
    if (v < 0 || v > std::numeric_limits<int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<int32_t>(v);
}

}  // namespace

Document::Parsed Document::FromJson(const nlohmann::json& body) {
    Parsed parsed;
    if (!body.is_object()) {
        parsed.error = "the body must be a JSON object of the document's fields";
        return parsed;
    }
    Document document;
    for (const auto& [key, value] : body.items()) {
        if (key == "userId") {
            if (!value.is_string()) {
                parsed.error = "field \"userId\" must be a string";
                return parsed;
            }
            parsed.claimedUserId = value.get<std::string>();
            continue;
        }
        if (key == "name") {
            if (!value.is_string()) {
                parsed.error = "field \"name\" must be a string";
                return parsed;
            }
            auto name = value.get<std::string>();
            if (name.size() > MaxNameBytes) {
                parsed.error = fmt::format("field \"name\" is longer than {} bytes", MaxNameBytes);
                return parsed;
            }
            if (!IsCleanName(name)) {
                parsed.error = "field \"name\" holds a control character";
                return parsed;
            }
            document.name = std::move(name);
            continue;
        }
        std::optional<int32_t>* slot = nullptr;
        if (key == "score") {
            slot = &document.score;
        } else if (key == "boss") {
            slot = &document.boss;
        } else if (key == "coin") {
            // The length test comes first, so key[4] exists when it is read. With ShipCount at 6,
            // "ship0" to "ship5" match and '3' - '0' gives index 3; "ship6" and "ship10" fall
            // through to the unknown field error.
            slot = &document.coin;
        } else if (key.size() == 5 && key.starts_with("ship") && key[4] >= '0' && key[4] < '0' + ShipCount) {
            slot = &document.ship[key[4] - '0'];
        } else {
            parsed.error = fmt::format("field \"{}\" is not a field of the document", key.substr(0, 64));
            return parsed;
        }
        auto integer = ReadInteger(value);
        if (!integer) {
            parsed.error = fmt::format("field \"{}\" must be an integer from 0 to 2147483647", key);
            return parsed;
        }
        *slot = *integer;
    }
    parsed.document = std::move(document);
    return parsed;
}

nlohmann::json Document::ToJson(const std::string& userId) const {
    nlohmann::json json = nlohmann::json::object();
    json["userId"] = userId;
    if (name) json["name"] = *name;
    if (score) json["score"] = *score;
    if (boss) json["boss"] = *boss;
    if (coin) json["coin"] = *coin;
    for (int i = 0; i < ShipCount; ++i) {
        if (ship[i]) json[fmt::format("ship{}", i)] = *ship[i];
    }
    return json;
}

}  // namespace tovira::server
