#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovira::app {

/// A file or folder of the run that no output may land on, and what to call it.
struct KeptPath {
    std::string what;  // "the input script (--input)", "the tables folder"
    std::filesystem::path path;
    bool folder = false;  // true: nothing directly inside it either
};

/// Why the file that `option` (--trace, --summary-json) names may not be written, or nothing:
/// nothing the run writes on request lands on what it reads or on another output, nor in the
/// data folder, where it could overwrite the saved progress.
std::optional<std::string> RefuseOutputPath(const std::string& option, const std::string& path,
                                            const std::filesystem::path& dataDir,
                                            const std::vector<KeptPath>& kept = {});

}  // namespace tovira::app
