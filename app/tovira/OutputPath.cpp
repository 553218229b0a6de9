#include "app/tovira/OutputPath.h"

namespace tovira::app {

std::optional<std::string> RefuseOutputPath(const std::string& option, const std::string& path,
                                            const std::filesystem::path& dataDir) {
    std::error_code ec;
    // Through links and dots: "d3/../d3/preferences.sqlite3" and a link to it are the same file.
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    const auto folder = std::filesystem::weakly_canonical(dataDir, ec);
    if (ec) return std::nullopt;
    if (target.parent_path() != folder && target != folder) return std::nullopt;
    return option + " " + path + ": is in the data folder " + folder.string() +
           ", which holds the saved progress; write it somewhere else";
}

}  // namespace tovira::app
