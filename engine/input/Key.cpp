/*
 * Converts between `Key` values and the names scripts use, through one table indexed by the key's
 * number.
 */
#include "engine/input/Key.h"

#include <array>

namespace engine {
namespace {
// The order must follow the enumerators of `Key`. The assertion below checks only the count, so
// two swapped names would still compile.
constexpr std::array kNames = {
    "left",      "right",     "up",       "down",   "a",    "d",   "w",   "s",     "space",     "return",
    "escape",    "backspace", "tab",      "delete", "home", "end", "f1",  "f2",    "f3",        "f4",
    "f5",        "f6",        "f7",       "f8",     "f9",   "f10", "f11", "f12",   "lalt",      "ralt",
    "lshift",    "rshift",    "lctrl",    "rctrl",  "p",    "m",   "r",   "pad-a", "pad-start", "pad-left",
    "pad-right", "pad-up",    "pad-down", "1",      "2",    "4"};
static_assert(kNames.size() == static_cast<std::size_t>(Key::Count), "every key has its name");
}  // namespace

// A value outside the table, such as `Key::Count`, gives "?".
std::string KeyName(Key key) {
    const auto i = static_cast<std::size_t>(key);
    return i < kNames.size() ? kNames[i] : "?";
}

// The match is exact and case-sensitive: "Left" finds nothing.
std::optional<Key> KeyFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<Key>(i);
    return std::nullopt;
}

}  // namespace engine
