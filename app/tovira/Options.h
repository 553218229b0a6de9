#pragma once

#include <optional>
#include <string>

#include "engine/app/SystemLanguage.h"

namespace tovira::app {

/// The command line of `tovira`.
struct Options {
    std::optional<std::string> dataDir;
    std::optional<engine::SystemLanguage> language;
    bool headless = false;
    std::optional<double> seconds;
    std::optional<long> frames;
    double dt = 1.0 / 60.0;
    std::optional<std::string> inputScript;
    std::optional<std::string> summaryJson;
    std::optional<std::string> trace;
    std::optional<std::string> screenshot;
    bool verbose = false;
};

/// Parses the command line. Returns the exit code to leave with when the program should stop
/// here (help, version, a bad option), or nothing to go on.
std::optional<int> ParseOptions(int argc, char** argv, Options& options);

}  // namespace tovira::app
