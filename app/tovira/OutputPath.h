#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tovira::app {

/// Why the file that `option` (--trace, --summary-json) names may not be written, or nothing:
/// nothing the run writes on request goes into the data folder, where it could overwrite the
/// saved progress.
std::optional<std::string> RefuseOutputPath(const std::string& option, const std::string& path,
                                            const std::filesystem::path& dataDir);

}  // namespace tovira::app
