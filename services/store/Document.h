#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <variant>

namespace tovira::store {

/// A field's value: a whole number or a text.
using Value = std::variant<std::int64_t, std::string>;
/// A document's fields by name.
using Fields = std::map<std::string, Value>;

/// One document of a collection.
struct Document {
    std::string id;
    Fields fields;

    bool operator==(const Document&) const = default;
};

/// What an operation did: `ok`, or an error that says what was wrong.
struct Outcome {
    bool ok = true;
    std::string error;

    static Outcome Failure(std::string why) { return {false, std::move(why)}; }
};

}  // namespace tovira::store
