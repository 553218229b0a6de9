#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

namespace tovira::server {

/// A player's document of the collection "Tovira". Every field may be absent: a save replaces
/// the whole document, and a save of the name and the best values alone leaves the others out.
struct Document {
    static constexpr int ShipCount = 6;
    static constexpr size_t MaxNameBytes = 64;

    std::optional<std::string> name;
    std::optional<int32_t> score;
    std::optional<int32_t> boss;
    std::optional<int32_t> coin;
    std::array<std::optional<int32_t>, ShipCount> ship{};

    /// The body of a write: an object of known fields, integers from 0 to 2^31-1 and a name
    /// of valid UTF-8 without control characters, at most `MaxNameBytes` bytes. "userId" may
    /// appear and is returned in `claimedUserId` for the caller to check against the token.
    struct Parsed;
    static Parsed FromJson(const nlohmann::json& body);

    /// The fields present, with "userId" first.
    nlohmann::json ToJson(const std::string& userId) const;

    bool operator==(const Document&) const = default;
};

struct Document::Parsed {
    std::optional<Document> document;  // set when the body is sound
    std::optional<std::string> claimedUserId;
    std::string error;  // otherwise: what is wrong, naming the field
};

}  // namespace tovira::server
