#include "engine/resources/Resources.h"

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>

#include "engine/app/Application.h"

namespace engine {
namespace {

std::optional<std::filesystem::path>& DataDirOverride() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

std::filesystem::path ProgramDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path{} : exe.parent_path();
}

// Whether `dir` is `root` or inside it (both as the file system resolves them).
bool RunsFrom(const std::filesystem::path& dir, const std::filesystem::path& root) {
    if (dir.empty() || root.empty()) return false;
    std::error_code ec;
    const auto d = std::filesystem::weakly_canonical(dir, ec);
    const auto r = std::filesystem::weakly_canonical(root, ec);
    if (ec) return false;
    auto [rootEnd, dirAt] = std::mismatch(r.begin(), r.end(), d.begin(), d.end());
    return rootEnd == r.end() || (std::next(rootEnd) == r.end() && rootEnd->empty());
}

}  // namespace

std::filesystem::path Resources::DataDir() {
    if (DataDirOverride()) return *DataDirOverride();
    const ApplicationSettings& settings = Application::Settings();
    if (!settings.dataPathVariable.empty())
        if (const char* env = std::getenv(settings.dataPathVariable.c_str()); env && *env) return env;
    const auto programDir = ProgramDir();
    const auto installed = (programDir / ".." / "share" / settings.folderName / "data").lexically_normal();
    if (std::filesystem::is_directory(installed)) return installed;
    if (!settings.sourceDataDir.empty() && RunsFrom(programDir, settings.buildDir))
        return settings.sourceDataDir;
    return installed;
}

void Resources::SetDataDir(std::filesystem::path dir) { DataDirOverride() = std::move(dir); }

std::filesystem::path Resources::PathOf(const std::string& name) {
    const auto base = DataDir();
    auto withJson = base / (name + ".json");
    if (std::filesystem::exists(withJson)) return withJson;
    // With neither there, the name a designer is expected to write is the one to report.
    if (std::filesystem::exists(base / name)) return base / name;
    return withJson;
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    // Names are resource names, not paths: nothing may climb out of the data folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
        Log::Error("Resource name \"" + name + "\" is not a plain name inside the data folder");
        return std::nullopt;
    }
    const auto path = PathOf(name);
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("Resource \"" + name + "\" not found: " + path.string() + " cannot be read");
        return std::nullopt;
    }
    std::stringstream buffer;
    buffer << file.rdbuf();
    return buffer.str();
}

std::string Resources::DescribeJsonError(const std::string& fileName, const std::exception& e) {
    // nlohmann-json (with JSON_DIAGNOSTICS) writes "[json.exception.type_error.302] (/a/0/b) text".
    std::string what = e.what();
    static const std::regex pattern(R"(^\[json\.exception\.[a-z_]+\.\d+\]\s*(?:\(([^)]*)\)\s*)?(.*)$)");
    std::smatch m;
    if (std::regex_match(what, m, pattern)) {
        std::string field = m[1].matched ? m[1].str() : std::string();
        if (field.empty()) return fileName + ": " + m[2].str();
        return fileName + ": " + field + ": " + m[2].str();
    }
    return fileName + ": " + what;
}

}  // namespace engine
