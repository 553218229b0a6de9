#pragma once

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/storage/PreferenceStore.h"

struct sqlite3;

namespace engine {

/// The preference store in an SQLite file, in WAL mode; every write is its own transaction,
/// so a crash of the program loses nothing that was written.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    /// Opens or creates `path` and checks it. Returns null with `error` set when the file is
    /// damaged or not a database (`damaged` true) or cannot be opened for another reason, such
    /// as an I/O error, a full disk or a lock (`damaged` false).
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& path, std::string& error,
                                                       bool& damaged);
    /// Reads every preference of the file at `path` into `into` without writing anything, not
    /// even the journal files. False with `error` set when it cannot be read.
    static bool ReadInto(const std::filesystem::path& path, MemoryPreferenceStore& into, std::string& error);
    /// The statements that make the store's table in a new file.
    static const char* Schema();
    ~SqlitePreferenceStore() override;

    std::optional<int> FindInt(const std::string& key) const override;
    std::optional<std::string> FindString(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool IsPersistent() const override { return true; }
    bool Transact(const std::function<void()>& change) override;
    void Checkpoint() override;
    /// True when SQLite could open the file for reading only (it or its folder is not ours to
    /// write): every write would fail.
    bool IsReadOnly() const;
    /// Not empty when the journal was found damaged at open: the main file was sound, but the
    /// writes of the journal's damaged part are lost. Says what was wrong with it.
    const std::string& LostJournal() const { return lostJournal_; }
    /// `Transact(writes)`: one transaction, rolled back when it cannot be committed.
    void WriteTogether(const std::function<void()>& writes) override;

private:
    explicit SqlitePreferenceStore(sqlite3* db, std::filesystem::path path)
        : db_(db), path_(std::move(path)) {}
    void Exec(const char* sql, const std::string& key, const std::string* text, const int* number);
    void ReportWriteFailure(const std::string& key) const;
    void ReportValue(const std::string& key, const std::string& problem) const;

    sqlite3* db_;
    std::filesystem::path path_;
    // Each problem is logged once: a store that fails would otherwise log every coin.
    mutable bool writeFailureReported_ = false;
    mutable std::set<std::string> reportedValues_;
    std::string lostJournal_;
};

}  // namespace engine
