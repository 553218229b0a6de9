#include "engine/storage/SqlitePreferenceStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include "engine/app/Log.h"

namespace engine {
namespace {

// Values keep their kind: an integer read of a string key finds nothing, as with any store of
// typed preferences.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
    " value NOT NULL)";

struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

bool IsDamageCode(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_FORMAT ||
           primary == SQLITE_PERM || primary == SQLITE_AUTH;
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& path,
                                                                   std::string& error, bool& damaged) {
    damaged = false;
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    auto fail = [&](int code, const std::string& what) {
        error = path.string() + ": " + what + " (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code)) + ")";
        if (db) sqlite3_close(db);
        db = nullptr;
        return nullptr;
    };
    if (rc != SQLITE_OK) {
        // A file that exists but cannot be opened for writing counts as unreadable.
        damaged = std::filesystem::exists(path) && rc != SQLITE_CANTOPEN;
        if (std::filesystem::exists(path) && rc == SQLITE_CANTOPEN &&
            access(path.c_str(), R_OK | W_OK) != 0 && access(path.parent_path().c_str(), W_OK) == 0)
            damaged = true;
        return fail(rc, "cannot be opened");
    }
    sqlite3_busy_timeout(db, 2000);
    char* message = nullptr;
    rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) {
        damaged = IsDamageCode(rc) || rc == SQLITE_READONLY || rc == SQLITE_CANTOPEN || rc == SQLITE_IOERR;
        damaged = damaged && std::filesystem::exists(path) && std::filesystem::file_size(path) > 0;
        return fail(rc, "is not a preference store");
    }
    // NORMAL is durable against a crash of the program in WAL mode, and cheap enough to write
    // every coin as it lands.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    {
        Statement check(db, "PRAGMA quick_check");
        if (!check) {
            damaged = true;
            return fail(sqlite3_errcode(db), "is damaged");
        }
        rc = sqlite3_step(check.stmt);
        const unsigned char* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check.stmt, 0) : nullptr;
        if (!verdict || std::string(reinterpret_cast<const char*>(verdict)) != "ok") {
            damaged = true;
            return fail(rc, "is damaged");
        }
    }
    rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        damaged = IsDamageCode(rc);
        return fail(rc, "cannot hold the preferences table");
    }
    // A file with a table of the same name but another shape is not ours.
    {
        Statement probe(db, "SELECT key, kind, value FROM preferences LIMIT 1");
        if (!probe) {
            damaged = true;
            return fail(sqlite3_errcode(db), "has a preferences table of another shape");
        }
    }
    return std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(db, path));
}

SqlitePreferenceStore::~SqlitePreferenceStore() { sqlite3_close(db_); }

std::optional<int> SqlitePreferenceStore::FindInt(const std::string& key) const {
    Statement s(db_, "SELECT value FROM preferences WHERE key = ?1 AND kind = 'int'");
    if (!s) return std::nullopt;
    sqlite3_bind_text(s.stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    return sqlite3_column_int(s.stmt, 0);
}

std::optional<std::string> SqlitePreferenceStore::FindString(const std::string& key) const {
    Statement s(db_, "SELECT value FROM preferences WHERE key = ?1 AND kind = 'string'");
    if (!s) return std::nullopt;
    sqlite3_bind_text(s.stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.stmt, 0));
    return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s.stmt, 0)));
}

bool SqlitePreferenceStore::HasKey(const std::string& key) const {
    Statement s(db_, "SELECT 1 FROM preferences WHERE key = ?1");
    if (!s) return false;
    sqlite3_bind_text(s.stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    return sqlite3_step(s.stmt) == SQLITE_ROW;
}

void SqlitePreferenceStore::ReportWriteFailure(const std::string& key) const {
    Log::Error("Preference \"" + key + "\" could not be saved to " + path_.string() + ": " +
               sqlite3_errmsg(db_));
}

void SqlitePreferenceStore::Exec(const char* sql, const std::string& key, const std::string* text,
                                 const int* number) {
    Statement s(db_, sql);
    if (!s) {
        ReportWriteFailure(key);
        return;
    }
    sqlite3_bind_text(s.stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    if (text) sqlite3_bind_text(s.stmt, 2, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    if (number) sqlite3_bind_int(s.stmt, 2, *number);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) ReportWriteFailure(key);
}

void SqlitePreferenceStore::SetInt(const std::string& key, int value) {
    Exec(
        "INSERT INTO preferences (key, kind, value) VALUES (?1, 'int', ?2) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
        key, nullptr, &value);
}

void SqlitePreferenceStore::SetString(const std::string& key, const std::string& value) {
    Exec(
        "INSERT INTO preferences (key, kind, value) VALUES (?1, 'string', ?2) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value",
        key, &value, nullptr);
}

void SqlitePreferenceStore::DeleteKey(const std::string& key) {
    Exec("DELETE FROM preferences WHERE key = ?1", key, nullptr, nullptr);
}

void SqlitePreferenceStore::DeleteAll() {
    if (sqlite3_exec(db_, "DELETE FROM preferences", nullptr, nullptr, nullptr) != SQLITE_OK)
        ReportWriteFailure("*");
}

void SqlitePreferenceStore::WriteTogether(const std::function<void()>& writes) {
    // IMMEDIATE takes the write lock now, so the commit cannot fail on a reader's lock.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportWriteFailure("(several keys together)");
        return;
    }
    writes();
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportWriteFailure("(several keys together)");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

}  // namespace engine
