#pragma once

#include <optional>
#include <string>

namespace tovira::server {

/// Bearer tokens: 256 random bits, written as 43 characters of unpadded URL-safe base64.
/// The store keeps only `Hash` of a token, so a copy of the store lets nobody sign in.
class Token {
public:
    /// A fresh token from the system's random source.
    static std::string Generate();
    /// The store's key for a well-formed token (64 hexadecimal digits), or nothing when the
    /// text is not a token this server could have issued.
    static std::optional<std::string> Hash(const std::string& token);
    /// A fresh user id: 128 random bits as 32 hexadecimal digits.
    static std::string GenerateUserId();
    /// Whether `text` has the form of a user id (it says nothing of whether the user exists).
    static bool IsUserId(const std::string& text);
};

}  // namespace tovira::server
