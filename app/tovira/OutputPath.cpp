/*
 * Compares an output path, as the file system resolves it, with each kept path and then the data
 * folder, and returns the first clash as a message.
 */
#include "app/tovira/OutputPath.h"

namespace tovira::app {

std::optional<std::string> RefuseOutputPath(const std::string& option, const std::string& path,
                                            const std::filesystem::path& dataDir,
                                            const std::vector<KeptPath>& kept) {
    std::error_code ec;
    // Through links and dots: "d3/../d3/preferences.sqlite3" and a link to it are the same file.
    const auto target = std::filesystem::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    std::vector<KeptPath> all = kept;
    // Goes last, so its address marks it below and a match in `kept` gives its own wording first.
    all.push_back({"the data folder", dataDir, true});
    for (const KeptPath& k : all) {
        if (k.path.empty()) continue;
        const auto resolved = std::filesystem::weakly_canonical(k.path, ec);
        if (ec) continue;
        if (target == resolved || (k.folder && target.parent_path() == resolved)) {
            if (&k == &all.back())
                return option + " " + path + ": is in the data folder " + resolved.string() +
                       ", which holds the saved progress; write it somewhere else";
            return option + " " + path + ": is " + (k.folder ? "in " : "") + k.what +
                   " of this run; write it somewhere else";
        }
    }
    return std::nullopt;
}

}  // namespace tovira::app
