#pragma once

#include <string>

namespace engine {

/// A message the player can read before the program stops, in a window of its own; without a
/// display it shows nothing and returns false (the message is on standard error too).
class MessageBox {
public:
    static bool ShowError(const std::string& title, const std::string& text);
};

}  // namespace engine
