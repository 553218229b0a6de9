#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/storage/PreferenceStore.h"

struct sqlite3;

namespace engine {

/// The preference store in an SQLite file, in WAL mode; every write is its own transaction,
/// so a crash of the program loses nothing that was written.
class SqlitePreferenceStore final : public PreferenceStore {
public:
    /// Opens or creates `path` and checks it. Returns null with `error` set when the file is
    /// not a sound store (`damaged` true) or cannot be opened at all (`damaged` false).
    static std::unique_ptr<SqlitePreferenceStore> Open(const std::filesystem::path& path, std::string& error,
                                                       bool& damaged);
    ~SqlitePreferenceStore() override;

    std::optional<int> FindInt(const std::string& key) const override;
    std::optional<std::string> FindString(const std::string& key) const override;
    void SetInt(const std::string& key, int value) override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool IsPersistent() const override { return true; }
    /// One transaction around `writes`; rolled back when it cannot be committed.
    void WriteTogether(const std::function<void()>& writes) override;

private:
    explicit SqlitePreferenceStore(sqlite3* db, std::filesystem::path path)
        : db_(db), path_(std::move(path)) {}
    void Exec(const char* sql, const std::string& key, const std::string* text, const int* number);
    void ReportWriteFailure(const std::string& key) const;

    sqlite3* db_;
    std::filesystem::path path_;
};

}  // namespace engine
