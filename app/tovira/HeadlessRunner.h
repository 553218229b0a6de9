#pragma once

#include "app/tovira/Options.h"

namespace tovira::app {

/// Runs the game without a window or sound on a fixed time step until `--seconds` or
/// `--frames` (or a quit) and writes the summary. Returns the exit code.
int RunHeadless(const Options& options);

}  // namespace tovira::app
