#pragma once

#include <ostream>

namespace tovira::app {

/// Prints the score ranking of the configured document database, numbered as the ranking
/// screen numbers it, one entry a line: place, name, score, bosses, separated by tabs.
/// Returns the exit code: 1 when the ranking cannot be read.
int PrintRanking(std::ostream& out, std::ostream& err);

}  // namespace tovira::app
