#include "engine/resources/Resources.h"

#include <unistd.h>

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/app/Application.h"
#include "engine/storage/RegularFile.h"

namespace engine {
namespace {

// A static inside a function is built on first use, so it is ready even for calls made during
// static initialisation.
std::optional<std::filesystem::path>& DataDirOverride() {
    static std::optional<std::filesystem::path> dir;
    return dir;
}

// Far above any table the game ships; a designer's table past it is a mistake.
constexpr std::uintmax_t MaxResourceBytes = 8u << 20;

// The error code overload keeps a failed lookup from throwing; the result is then an empty path.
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
    std::error_code ec;
    if (std::filesystem::is_directory(installed, ec)) return installed;
    if (!settings.sourceDataDir.empty() && RunsFrom(programDir, settings.buildDir))
        return settings.sourceDataDir;
    return installed;
}

void Resources::SetDataDir(std::optional<std::filesystem::path> dir) { DataDirOverride() = std::move(dir); }

std::filesystem::path Resources::PathOf(const std::string& name) {
    const auto base = DataDir();
    auto withJson = base / (name + ".json");
    // A folder that cannot be searched or a name too long reads as missing here; the read says why.
    std::error_code ec;
    if (std::filesystem::exists(withJson, ec)) return withJson;
    // With neither there, the name a designer is expected to write is the one to report.
    if (std::filesystem::exists(base / name, ec)) return base / name;
    return withJson;
}

std::optional<std::string> Resources::LoadText(const std::string& name) {
    // Names are resource names, not paths: nothing may climb out of the data folder.
    if (name.empty() || name.find("..") != std::string::npos || name.front() == '/') {
        Log::Error("Resource name \"" + name + "\" is not a plain name inside the data folder");
        return std::nullopt;
    }
    const auto path = PathOf(name);
    FileRead read = ReadRegularFile(path, FileLimits{MaxResourceBytes});
    if (read.Missing()) {
        Log::Error("Resource \"" + name + "\" not found: " + path.string() + " cannot be read");
        return std::nullopt;
    }
    if (!read.text) Log::Error(path.filename().string() + ": " + read.error + " (" + path.string() + ")");
    return std::move(read.text);
}

namespace {

std::string Cut(std::string_view text, std::size_t max) {
    if (text.size() <= max) return std::string(text);
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return std::string(text.substr(0, cut)) + "…";
}

// Control characters written as escapes: a message is one line however the table was written.
std::string OneLine(std::string_view text) {
    static constexpr char Hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\n')
            out += "\\n";
        else if (byte < 0x20 || byte == 0x7f)
            out += std::string("\\x") + Hex[byte >> 4] + Hex[byte & 15];
        else
            out += c;
    }
    return out;
}

// Every '…' quotation in a message of nlohmann-json cut to a short excerpt.
std::string ShortenQuotes(std::string_view what) {
    constexpr std::size_t MaxQuote = 40;
    std::string out;
    std::size_t at = 0;
    while (at < what.size()) {
        const std::size_t open = what.find('\'', at);
        const std::size_t close = open == std::string_view::npos ? open : what.find('\'', open + 1);
        if (close == std::string_view::npos) {
            out += what.substr(at);
            break;
        }
        out += what.substr(at, open + 1 - at);
        out += Cut(what.substr(open + 1, close - open - 1), MaxQuote);
        out += '\'';
        at = close + 1;
    }
    return out;
}

}  // namespace

std::string Resources::Excerpt(std::string_view text, std::size_t max) { return Cut(OneLine(text), max); }

std::string Resources::DescribeJsonError(const std::string& fileName, const std::exception& e) {
    // nlohmann-json (with JSON_DIAGNOSTICS) writes "[json.exception.type_error.302] (/a/0/b) text".
    // Read by hand: the text may quote a string of any length from the table.
    constexpr std::size_t MaxField = 80, MaxDetail = 240;
    std::string_view what = e.what();
    constexpr std::string_view Prefix = "[json.exception.";
    std::string field;
    if (what.starts_with(Prefix)) {
        const std::size_t end = what.find(']');
        if (end != std::string_view::npos) {
            what.remove_prefix(end + 1);
            while (!what.empty() && what.front() == ' ') what.remove_prefix(1);
            if (what.starts_with('(')) {
                // The field's path ends at the first ") ": nlohmann-json writes no space in a path.
                const std::size_t close = what.find(") ");
                if (close != std::string_view::npos) {
                    field = Excerpt(what.substr(1, close - 1), MaxField);
                    what.remove_prefix(close + 2);
                }
            }
        }
    }
    const std::string detail = Excerpt(ShortenQuotes(what), MaxDetail);
    if (field.empty()) return fileName + ": " + detail;
    return fileName + ": " + field + ": " + detail;
}

namespace {

// Walks the text as nlohmann-json's SAX reader does, with a frame per open object or array on
// an explicit stack, and stops at the first key an object already holds.
class DuplicateKeys final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::string found;  // "/ships/0: key \"price\" is written twice"

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t, const string_t&) override { return Value(); }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override {
        Value();
        frames_.emplace_back().object = true;
        return true;
    }
    bool key(string_t& key) override {
        Frame& f = frames_.back();
        f.name = key;
        if (!f.keys.insert(key).second) {
            found = Path() + ": key \"" + Resources::Excerpt(key, 40) + "\" is written twice";
            return false;
        }
        return true;
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override {
        Value();
        frames_.emplace_back();
        return true;
    }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;
    }

private:
    struct Frame {
        bool object = false;
        std::unordered_set<std::string> keys;
        std::string name;       // the key being read, in an object
        std::size_t index = 0;  // the next element, in an array
    };
    // A value in an array moves its index on once it is read; the path names the one before.
    bool Value() {
        if (!frames_.empty() && !frames_.back().object) ++frames_.back().index;
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }
    std::string Path() const {
        std::string path;
        for (std::size_t i = 0; i + 1 < frames_.size(); ++i) {
            const Frame& f = frames_[i];
            path += "/" + (f.object ? Resources::Excerpt(f.name, 40) : std::to_string(f.index - 1));
        }
        return path.empty() ? "/" : path;
    }
    std::vector<Frame> frames_;
};

}  // namespace

nlohmann::json Resources::ParseStrict(const std::string& text) {
    nlohmann::json json = nlohmann::json::parse(text);
    DuplicateKeys duplicates;
    nlohmann::json::sax_parse(text, &duplicates);
    if (!duplicates.found.empty()) throw std::runtime_error(duplicates.found);
    return json;
}

void Resources::RefuseUnknownKeys(const nlohmann::json& object,
                                  std::initializer_list<std::string_view> known) {
    if (!object.is_object()) return;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (std::find(known.begin(), known.end(), it.key()) != known.end()) continue;
        std::string names;
        for (std::string_view k : known) names += (names.empty() ? "" : ", ") + std::string(k);
        throw nlohmann::json::other_error::create(
            502, "unknown key \"" + Excerpt(it.key(), 40) + "\"; the keys here are " + names, &object);
    }
}

}  // namespace engine
