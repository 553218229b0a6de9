#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace engine {

/// A value as a store's file holds it, before it is taken as one of the store's kinds. A file
/// edited by hand or damaged may hold anything under any key; decoding never wraps or throws.
struct StoredValue {
    enum class Type { Integer, Real, Text, Blob, Null };
    Type type = Type::Null;
    std::int64_t integer = 0;
    double real = 0.0;
    std::string bytes;

    /// The value as an int: an integer clamped to int's range, a finite real rounded and
    /// clamped; nothing for text, bytes, null or a non-finite real. `problem` is set to what
    /// was wrong whenever the value had to be changed or refused, and left alone otherwise.
    std::optional<int> AsInt(std::string& problem) const;
    /// The value as a string: text or bytes as they are; nothing for any other type.
    std::optional<std::string> AsString(std::string& problem) const;
};

}  // namespace engine
