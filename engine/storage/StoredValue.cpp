/*
 * Turns a value of whatever type the database held into the int or string that the caller expects.
 * Numbers are bent to fit where possible, while other mismatches yield nothing. `problem` is
 * written only when something was off, so callers pass it in empty and test it afterwards,
 * separately from the result.
 */
#include "engine/storage/StoredValue.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {

constexpr auto IntMin = std::numeric_limits<int>::min();
constexpr auto IntMax = std::numeric_limits<int>::max();

const char* TypeName(StoredValue::Type type) {
    switch (type) {
        case StoredValue::Type::Integer:
            return "a whole number";
        case StoredValue::Type::Real:
            return "a fraction";
        case StoredValue::Type::Text:
            return "text";
        case StoredValue::Type::Blob:
            return "raw bytes";
        case StoredValue::Type::Null:
            break;
    }
    return "nothing";
}

}  // namespace

std::optional<int> StoredValue::AsInt(std::string& problem) const {
    if (type == Type::Integer) {
        if (integer < IntMin || integer > IntMax) {
            // The value is already out of range, so its sign alone tells which limit is nearer.
            const int nearest = integer < 0 ? IntMin : IntMax;
            problem = std::to_string(integer) + " is beyond the range of a stored number; " +
                      std::to_string(nearest) + " is used";
            return nearest;
        }
        return static_cast<int>(integer);
    }
    if (type == Type::Real && std::isfinite(real)) {
        // Compared as doubles: casting first would be undefined for values beyond int.
        const double rounded = std::round(real);
        // With a 32-bit int, 2.5 rounds to 3 and -2.5 to -3, as halves go away from zero, while
        // 3e9 stops at 2147483647.
        const int nearest = rounded <= IntMin   ? IntMin
                            : rounded >= IntMax ? IntMax
                                                : static_cast<int>(rounded);
        problem = "a fraction where a whole number belongs; " + std::to_string(nearest) + " is used";
        return nearest;
    }
    // Infinite and not-a-number reals end here too, as they have no nearest int.
    problem = std::string(TypeName(type)) + " where a whole number belongs; it is ignored";
    return std::nullopt;
}

std::optional<std::string> StoredValue::AsString(std::string& problem) const {
    // Raw bytes are accepted as text unchanged and without a problem.
    if (type == Type::Text || type == Type::Blob) return bytes;
    problem = std::string(TypeName(type)) + " where text belongs; it is ignored";
    return std::nullopt;
}

}  // namespace engine
