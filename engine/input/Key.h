#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// The keys the engine reports. Backends map their own codes onto these.
enum class Key {
    Left,
    Right,
    Up,
    Down,
    A,
    D,
    W,
    S,
    Space,
    Return,
    Escape,
    Backspace,
    Tab,
    Delete,
    Home,
    End,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    LeftAlt,
    RightAlt,
    LeftShift,
    RightShift,
    LeftCtrl,
    RightCtrl,
    P,
    M,
    R,
    // A gamepad's buttons (its B is the Back key, Escape).
    PadA,
    PadStart,
    PadLeft,
    PadRight,
    PadUp,
    PadDown,
    Digit1,
    Digit2,
    Digit4,
    Count
};

/// Lower-case name of a key ("left", "space", "f11"); the input script uses these.
std::string KeyName(Key key);
std::optional<Key> KeyFromName(std::string_view name);

}  // namespace engine
