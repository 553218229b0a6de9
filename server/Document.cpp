/*
 * Converts between a JSON body and a Document. FromJson walks the body's members once, checks a
 * name's characters and a number's range through the local helpers, and stops at the first member
 * it refuses. Fields not in the body stay unset, and ToJson leaves them out again, so an absent
 * value and a zero remain distinct in both directions.
 */
#include "server/Document.h"

#include <fmt/format.h>

#include <limits>

namespace tovira::server {

namespace {

/// The code points of well-formed UTF-8 (the JSON parser has refused any other).
template <typename Visit>
bool EveryCodePoint(const std::string& text, Visit visit) {
    for (size_t i = 0; i < text.size();) {
        auto c = static_cast<unsigned char>(text[i]);
        int length = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        // Keeps the lead byte's payload bits; each continuation byte then adds six. E2 80 AE gives
        // 2, then 0x80, then 0x202E, which IsCleanName refuses as bidirectional.
        char32_t point = length == 1 ? c : length == 2 ? c & 0x1f : length == 3 ? c & 0x0f : c & 0x07;
        for (int k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3f);
        }
        if (!visit(point)) return false;
        i += static_cast<size_t>(length);
    }
    return true;
}

// An empty name passes, since no code point fails.
bool IsCleanName(const std::string& text) {
    // Every player sees every name in the ranking: nothing that breaks a line of it or of an
    // exported log, reorders the text around it, or cannot be seen.
    return EveryCodePoint(text, [](char32_t c) {
        bool control = c < 0x20 || (c >= 0x7f && c <= 0x9f);
        bool lineSeparator = c == 0x2028 || c == 0x2029;
        bool bidirectional = c == 0x061c || c == 0x200e || c == 0x200f || (c >= 0x202a && c <= 0x202e) ||
                             (c >= 0x2066 && c <= 0x2069);
        bool invisible = (c >= 0x200b && c <= 0x200d) || c == 0x2060 || c == 0xfeff || c == 0x180e ||
                         c == 0x00ad || (c >= 0x2061 && c <= 0x2064);
        return !control && !lineSeparator && !bidirectional && !invisible;
    });
}

std::optional<int32_t> ReadInteger(const nlohmann::json& value) {
    if (!value.is_number_integer()) {
        return std::nullopt;
    }
    // The library's parser stores non-negative integers as unsigned, so the range is checked in 64
    // bits before narrowing: 4294967297 would otherwise become 1.
    if (value.is_number_unsigned()) {
        auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) {
            return std::nullopt;
        }
        return static_cast<int32_t>(v);
    }
    // Negative numbers arrive here, as do signed values built in code, hence both bounds.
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
    // The library's default object is sorted by key, so with both "boss" and "score" wrong, the
    // error names "boss".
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
            // The limit counts bytes, not characters: 64 bytes hold at most 21 three-byte
            // characters.
            if (name.size() > MaxNameBytes) {
                parsed.error = fmt::format("field \"name\" is longer than {} bytes", MaxNameBytes);
                return parsed;
            }
            if (!IsCleanName(name)) {
                parsed.error =
                    "field \"name\" holds a control, line-separating, bidirectional or invisible character";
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
            // The size test comes first, so key[4] exists when read. "ship0" to "ship5" match;
            // "ship6" and "ship10" are refused as unknown.
            slot = &document.coin;
        } else if (key.size() == 5 && key.starts_with("ship") && key[4] >= '0' && key[4] < '0' + ShipCount) {
            slot = &document.ship[key[4] - '0'];
        } else {
            // The key is the sender's own text of any length, so at most 64 bytes of it are
            // echoed.
            parsed.error = fmt::format("field \"{}\" is not a field of the document", key.substr(0, 64));
            return parsed;
        }
        // A null is not an integer, so it is refused rather than taken as absent; 3.0 is refused
        // too.
        auto integer = ReadInteger(value);
        if (!integer) {
            parsed.error = fmt::format("field \"{}\" must be an integer from 0 to 2147483647", key);
            return parsed;
        }
        *slot = *integer;
    }
    // Set only once every member has passed, so an error never comes with a half-filled document.
    // An empty object yields a document with nothing set.
    parsed.document = std::move(document);
    return parsed;
}

nlohmann::json Document::ToJson(const std::string& userId) const {
    nlohmann::json json = nlohmann::json::object();
    json["userId"] = userId;
    // These test presence, not value: a score of 0 is written.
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
