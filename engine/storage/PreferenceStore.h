#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace engine {

/// The preference store: integers and strings by key, persisted as they are written.
/// An integer and a string share one key space; writing one kind replaces the other.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;
    virtual std::optional<int> FindInt(const std::string& key) const = 0;
    virtual std::optional<std::string> FindString(const std::string& key) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    /// False for a store that forgets everything when the program ends.
    virtual bool IsPersistent() const = 0;
    /// Runs `change`, the reads and writes of one update, as one transaction: another program
    /// on the same store cannot write between its read and its write, so no update is lost.
    /// False (logged) when no transaction could be had; `change` has not run then.
    virtual bool Transact(const std::function<void()>& change) {
        change();
        return true;
    }
    /// Makes everything written so far part of the main file, out of reach of damage to its
    /// journal: the end of a play, a purchase. Nothing to do for a store without one.
    virtual void Checkpoint() {}
    /// Runs `writes` (calls of this store's setters) as one unit: a crash or kill part-way
    /// leaves either none of them or all of them in the store. Not nestable.
    virtual void WriteTogether(const std::function<void()>& writes) { writes(); }

    int GetInt(const std::string& key, int fallback = 0) const { return FindInt(key).value_or(fallback); }
    std::string GetString(const std::string& key, const std::string& fallback = "") const {
        return FindString(key).value_or(fallback);
    }
};

/// Kept in memory only: for tests, and the fallback when the data folder cannot be written.
class MemoryPreferenceStore final : public PreferenceStore {
public:
    std::optional<int> FindInt(const std::string& key) const override;
    std::optional<std::string> FindString(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool IsPersistent() const override { return false; }

private:
    std::map<std::string, int> ints_;
    std::map<std::string, std::string> strings_;
};

/// The store the game uses, reached through `Store()`; an in-memory one until `Open`.
class Preferences {
public:
    /// What `Open` did.
    struct OpenResult {
        bool persistent = false;                          // false: the in-memory fallback is in use
        std::optional<std::filesystem::path> movedAside;  // where a damaged file went
        std::string message;                              // the error or warning logged, if any
    };

    /// Opens (or creates) the store file in `dir`. Only a file that SQLite finds damaged (or
    /// not a database) is moved aside and a fresh one started. A store that cannot be written
    /// (a read-only file or folder, a full disk, an I/O error, a lock) stays where it is: what
    /// it holds is read into an in-memory store, nothing is saved in this run, and the reason
    /// is logged once and kept for the banner.
    static OpenResult Open(const std::filesystem::path& dir);
    /// `$XDG_DATA_HOME/<folder>`, or `~/.local/share/<folder>`, the folder named by the
    /// application's settings.
    static std::filesystem::path DefaultDir();
    static constexpr const char* FileName = "preferences.sqlite3";

    /// The error or warning of the last `Open`, or "" when it went well.
    static const std::string& LastProblem();
    static PreferenceStore& Store();
    static void Use(std::unique_ptr<PreferenceStore> store);
    /// Back to a fresh in-memory store (tests).
    static void UseMemory() { Use(std::make_unique<MemoryPreferenceStore>()); }
};

}  // namespace engine
