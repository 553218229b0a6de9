#pragma once

#include <optional>
#include <string>

namespace tovira::app {

/// The first problem of the game's tables (course, items, ships, texts, ads), one message naming
/// the file and the field, or nothing when every table can be used. One rule for all of them:
/// a table that is refused stops the game at start (exit 3), in a window with the message shown.
std::optional<std::string> StartTablesProblem();

}  // namespace tovira::app
