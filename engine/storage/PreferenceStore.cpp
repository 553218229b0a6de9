/*
 * Holds the one preference store of the process and decides what stands behind it. Opening a
 * folder tries the SQLite file first, moves a damaged one aside and tries again, then falls back
 * to a memory copy of what can be read, and last to an empty memory store. Whatever the outcome, a
 * usable store is in place afterwards, and the result says whether changes will persist. Before
 * the first opening, a memory store already answers.
 */
#include "engine/storage/PreferenceStore.h"

#include <unistd.h>
#include <chrono>
#include <cstdlib>

#include "engine/app/Application.h"
#include "engine/app/Log.h"
#include "engine/storage/SqlitePreferenceStore.h"
#include "engine/storage/sqlite/SqliteFile.h"

namespace engine {
namespace {

std::string& Problem() {
    static std::string problem;
    return problem;
}

// The pointer is kept non-null, which lets Store() dereference it unchecked: it starts with a
// memory store, and each replacement is an existing store or a new memory one.
std::unique_ptr<PreferenceStore>& Current() {
    static std::unique_ptr<PreferenceStore> store = std::make_unique<MemoryPreferenceStore>();
    return store;
}

// A name next to `path` that no file has yet: preferences.sqlite3.damaged-20261223-013000[-N].
std::filesystem::path AsideName(const std::filesystem::path& path) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
    std::filesystem::path candidate = path.string() + ".damaged-" + stamp;
    std::error_code ec;
    // Counting starts at 2 because the plain name is the first: if the stamp 20261223-013000 is
    // taken, the next tries end in -2 and -3. An error while looking counts as not existing and
    // ends the loop.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n)
        candidate = path.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    return candidate;
}

Preferences::OpenResult UseMemoryFallback(const std::string& why) {
    Preferences::OpenResult result;
    result.persistent = false;
    result.message = why + "; progress will not be saved in this run";
    Log::Error(result.message);
    // Holds the bare cause, without the remark about this run that the message adds.
    Problem() = why;
    Current() = std::make_unique<MemoryPreferenceStore>();
    return result;
}

// The store cannot be written but may still be read: the player sees the progress saved
// there, and this run's changes live in memory only.
Preferences::OpenResult UseReadOnlyCopy(const std::filesystem::path& path, const std::string& why) {
    auto copy = std::make_unique<MemoryPreferenceStore>();
    std::string error;
    std::error_code ec;
    // A missing file is not handed to ReadInto; the error text then stays empty and the cause is
    // reported alone. A copy that fails partway is dropped, never put into use.
    if (!std::filesystem::exists(path, ec) || !SqlitePreferenceStore::ReadInto(path, *copy, error))
        return UseMemoryFallback(why + (error.empty() ? "" : "; " + error));
    Preferences::OpenResult result;
    result.persistent = false;
    result.message = why + "; the progress saved there is shown, but nothing will be saved in this run";
    Log::Error(result.message);
    Problem() = result.message;
    Current() = std::move(copy);
    return result;
}

}  // namespace

std::optional<int> MemoryPreferenceStore::FindInt(const std::string& key) const {
    auto it = ints_.find(key);
    return it == ints_.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<std::string> MemoryPreferenceStore::FindString(const std::string& key) const {
    auto it = strings_.find(key);
    return it == strings_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

void MemoryPreferenceStore::SetInt(const std::string& key, int value) {
    // A key holds one type at a time. After SetString and then SetInt on the same key, FindString
    // finds nothing; without the erase both values would answer.
    strings_.erase(key);
    ints_[key] = value;
}

void MemoryPreferenceStore::SetString(const std::string& key, const std::string& value) {
    ints_.erase(key);
    strings_[key] = value;
}

bool MemoryPreferenceStore::HasKey(const std::string& key) const {
    return ints_.count(key) || strings_.count(key);
}

void MemoryPreferenceStore::DeleteKey(const std::string& key) {
    ints_.erase(key);
    strings_.erase(key);
}

void MemoryPreferenceStore::DeleteAll() {
    ints_.clear();
    strings_.clear();
}

// For a folder name of game and a HOME of /home/me this gives /home/me/.local/share/game, unless
// XDG_DATA_HOME names an absolute path. An empty HOME counts as unset, which leaves game-data in
// the current directory.
std::filesystem::path Preferences::DefaultDir() {
    const std::string& folder = Application::Settings().folderName;
    // A relative XDG_DATA_HOME is invalid and ignored, as the base directory rules say.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
        return std::filesystem::path(xdg) / folder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / folder;
    return std::filesystem::current_path() / (folder + "-data");
}

const std::string& Preferences::LastProblem() { return Problem(); }

Preferences::OpenResult Preferences::Open(const std::filesystem::path& dir) {
    // LastProblem speaks of the latest opening only, so an earlier failure must not linger.
    Problem().clear();
    // The old store goes first: a second connection to the same file would keep its locks.
    Current() = std::make_unique<MemoryPreferenceStore>();
    std::error_code ec;
    // Whether this worked is judged by the directory check below.
    sqlite::MakePrivateFolder(dir);
    const auto path = dir / FileName;
    if (!std::filesystem::is_directory(dir, ec))
        return UseMemoryFallback("The data folder " + dir.string() + " cannot be made" +
                                 (ec ? " (" + ec.message() + ")" : std::string()));
    // Creating files in a folder takes both write and search permission. SQLite puts its journal
    // files beside the database, so a writable database file alone is not enough.
    if (access(dir.c_str(), W_OK | X_OK) != 0)
        return UseReadOnlyCopy(path, "The data folder " + dir.string() + " cannot be written");

    std::string error;
    bool damaged = false;
    auto store = SqlitePreferenceStore::Open(path, error, damaged);
    OpenResult result;
    // Only damage leads to the move. A store that fails to open for another reason stays where it
    // is, and is read into memory if possible.
    if (!store && damaged) {
        // Never overwrite what may still be recovered by hand: move it, with its journal files.
        const auto aside = AsideName(path);
        std::filesystem::rename(path, aside, ec);
        if (ec)
            return UseMemoryFallback("The saved progress in " + error + " and cannot be moved aside to " +
                                     aside.string());
        // SQLite finds these files by the database's name plus the suffix, so they must follow the
        // rename. Left behind, they would sit beside the new database as if they were its own.
        for (const char* suffix : {"-wal", "-shm"}) {
            std::filesystem::path journal = path.string() + suffix;
            if (std::filesystem::exists(journal, ec))
                std::filesystem::rename(journal, aside.string() + suffix, ec);
        }
        result.movedAside = aside;
        // Runs after the journal has moved, since it starts from the set-aside name, and before
        // the second opening, which picks up whatever now lies at the path.
        const bool restored = sqlite::RestoreFromJournal(aside, path, SqlitePreferenceStore::Schema());
        result.message =
            "The saved progress in " + error + "; it was moved to " + aside.string() +
            (restored ? " and the progress its journal held was recovered" : " and a new save was started");
        Log::Error(result.message);
        Problem() = result.message;
        // The damaged flag is not looked at again: if this attempt fails too, the next line falls
        // back to memory instead of moving a second file.
        store = SqlitePreferenceStore::Open(path, error, damaged);
    }
    if (!store) return UseReadOnlyCopy(path, "The preference store " + error);
    if (store->IsReadOnly()) {
        // Closes this connection before ReadInto opens the same file.
        store.reset();
        return UseReadOnlyCopy(path,
                               "The preference store " + path.string() + " can be read but not written");
    }
    // Unlike the cases above, the store stays in use and the result still counts as persistent;
    // only the message carries the news.
    if (!store->LostJournal().empty()) {
        // The main file is sound and stays in use; only the player should know what went.
        result.message = "The journal of the preference store " + path.string() + "-wal was damaged (" +
                         store->LostJournal() +
                         "): the progress saved just before the game last stopped is lost, the rest is kept";
        Log::Error(result.message);
    }
    result.persistent = true;
    // Replaces the memory store that has stood in since the start of the call.
    Current() = std::move(store);
    return result;
}

// The reference lasts until the next Open or Use, both of which replace the store and destroy the
// old one; fetch it again instead of keeping it.
PreferenceStore& Preferences::Store() { return *Current(); }

void Preferences::Use(std::unique_ptr<PreferenceStore> store) {
    // Null means an empty memory store, which drops whatever the previous store held in memory
    // only.
    Current() = store ? std::move(store) : std::make_unique<MemoryPreferenceStore>();
}

}  // namespace engine
