#pragma once

#include <string>
#include <string_view>

namespace engine {

/// How a log line's colour mark-up reaches a console: the on-screen console's "#rgb…#" spans
/// and `<color=…>…</color>` tags become the terminal's colours, or go when the console has
/// none (a file, a pipe, `TERM=dumb`, `NO_COLOR`). The text between them is kept as it is.
enum class ConsoleColour { None, Ansi };

std::string ConsoleText(std::string_view message, ConsoleColour colour);

/// Whether standard error is a terminal that shows colours.
ConsoleColour StandardErrorColour();

}  // namespace engine
