/*
 * Keeps preferences as rows of one SQLite table, one row per key with its kind and value. Reads
 * and single-key writes prepare a short-lived statement on the store's one connection, bind the
 * key and step it; the setters share one path for this. Grouped writes run the same setters inside
 * an open transaction of that connection. Setters return nothing, so a failed write shows only in
 * the log, once per store. A separate path copies a file's rows into a memory store over its own
 * read-only connection.
 */
#include "engine/storage/SqlitePreferenceStore.h"

#include <sqlite3.h>

#include "engine/app/Log.h"
#include "engine/storage/StoredValue.h"
#include "engine/storage/sqlite/SqliteFile.h"

namespace engine {
namespace {

// Values keep their kind: an integer read of a string key finds nothing, as with any store of
// typed preferences.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')),"
    " value NOT NULL)";

// Another game on the same folder holds the write lock only for one small transaction.
constexpr int BusyTimeoutMs = 5000;

// Owns one prepared statement for the length of a scope and is false when the SQL could not be
// prepared. It must end before its connection is closed, since sqlite3_close refuses while
// statements are open. A copy would finalise the same statement twice.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt != nullptr; }
};

// Takes the value in the type the file really holds, without SQLite's conversions, and leaves it
// to AsInt and AsString to accept or refuse it. The length comes from SQLite, so bytes after a NUL
// are kept; an empty blob has a null pointer and leaves `bytes` empty.
StoredValue ColumnValue(sqlite3_stmt* stmt, int column) {
    StoredValue v;
    switch (sqlite3_column_type(stmt, column)) {
        case SQLITE_INTEGER:
            v.type = StoredValue::Type::Integer;
            v.integer = sqlite3_column_int64(stmt, column);
            break;
        case SQLITE_FLOAT:
            v.type = StoredValue::Type::Real;
            v.real = sqlite3_column_double(stmt, column);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            v.type = sqlite3_column_type(stmt, column) == SQLITE_TEXT ? StoredValue::Type::Text
                                                                      : StoredValue::Type::Blob;
            const void* data = sqlite3_column_blob(stmt, column);
            const auto size = static_cast<std::size_t>(sqlite3_column_bytes(stmt, column));
            if (data) v.bytes.assign(static_cast<const char*>(data), size);
            break;
        }
        default:
            v.type = StoredValue::Type::Null;
    }
    return v;
}

// The key is parameter 1 in every statement that uses this. SQLITE_TRANSIENT makes SQLite copy the
// text, so the string need not outlive the call.
void BindKey(sqlite3_stmt* stmt, const std::string& key) {
    sqlite3_bind_text(stmt, 1, key.c_str(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

}  // namespace

std::unique_ptr<SqlitePreferenceStore> SqlitePreferenceStore::Open(const std::filesystem::path& path,
                                                                   std::string& error, bool& damaged) {
    // "a save" completes the message for a file that is damaged or not a database.
    auto opened = sqlite::OpenChecked(path, "a save", BusyTimeoutMs);
    damaged = opened.damaged;
    sqlite3* db = opened.db;
    // `detail` is a string copy made before the close, because the text from sqlite3_errmsg
    // belongs to the connection.
    auto fail = [&](const std::string& what, const std::string& detail) {
        error = path.string() + " " + what + " (" + detail + ")";
        sqlite3_close(db);
        return nullptr;
    };
    if (!db) {
        error = path.string() + " " + opened.error;
        return nullptr;
    }
    // IF NOT EXISTS accepts an existing table whatever its columns are, which is why the probe
    // below is needed.
    int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail("cannot hold the preferences table", sqlite3_errmsg(db));
    // A file with a table of the same name but another shape is not ours.
    std::string verdict;
    bool ours = false;
    {
        // Preparing already resolves the three column names, so the statement is never stepped and
        // an empty table passes.
        Statement probe(db, "SELECT key, kind, value FROM preferences LIMIT 1");
        ours = static_cast<bool>(probe);
        if (!ours) verdict = sqlite3_errmsg(db);
    }
    if (!ours) {
        damaged = true;
        return fail("has a preferences table of another shape", verdict);
    }
    // From here the store owns the connection and its destructor closes it. The constructor is
    // private, so make_unique cannot be used.
    auto store = std::unique_ptr<SqlitePreferenceStore>(new SqlitePreferenceStore(db, path));
    store->lostJournal_ = opened.lostJournal;
    return store;
}

bool SqlitePreferenceStore::ReadInto(const std::filesystem::path& path, MemoryPreferenceStore& into,
                                     std::string& error) {
    // Only the main file is checked here. When a journal beside it is irregular, ReadModes offers
    // just the immutable mode, which does not open the journals.
    if (std::string why = sqlite::RefuseIrregular(path, false); !why.empty()) {
        error = path.string() + " cannot be read (" + why + ")";
        return false;
    }
    // First as a reader among others; when even the shared-memory file cannot be made (a
    // read-only folder), as an unchanging file, which reads the main file alone.
    for (const char* mode : sqlite::ReadModes(path)) {
        if (!mode) break;
        const std::string uri = "file:" + path.string() + "?mode=" + mode;
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(uri.c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOFOLLOW, nullptr);
        // Rows gather here, not in `into`, so a failed attempt leaves the caller's store untouched
        // and the next mode starts empty.
        MemoryPreferenceStore read;
        if (rc == SQLITE_OK) {
            Statement all(db, "SELECT key, kind, value FROM preferences");
            // SQLITE_ROW only stands in until the first step. When preparing failed, the error
            // code stays and the loop is skipped.
            rc = all ? SQLITE_ROW : sqlite3_errcode(db);
            while (all && (rc = sqlite3_step(all.stmt)) == SQLITE_ROW) {
                const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(all.stmt, 0));
                const auto* kind = reinterpret_cast<const char*>(sqlite3_column_text(all.stmt, 1));
                // A row without a key or kind is passed over, so that it does not cost the others.
                if (!key || !kind) continue;
                const StoredValue value = ColumnValue(all.stmt, 2);
                std::string problem;
                // A kind other than 'int' is read as a string. A value that cannot be taken is
                // left out, and `problem` is dropped rather than logged.
                if (std::string(kind) == "int") {
                    if (auto n = value.AsInt(problem)) read.SetInt(key, *n);
                } else if (auto s = value.AsString(problem)) {
                    read.SetString(key, *s);
                }
            }
        }
        // Only SQLITE_DONE proves that every row was read; an error half-way also ends the loop,
        // and then the partial result is discarded.
        if (rc == SQLITE_DONE) {
            sqlite3_close(db);
            into = std::move(read);
            return true;
        }
        // The second attempt overwrites this text, and a success after a failed first attempt
        // leaves it set, so the return value decides. SQLite usually hands back a connection even
        // when the open fails, so it is closed in either case.
        error = path.string() + " cannot be read (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
        sqlite3_close(db);
    }
    return false;
}

const char* SqlitePreferenceStore::Schema() { return kSchema; }

SqlitePreferenceStore::~SqlitePreferenceStore() { sqlite3_close(db_); }

bool SqlitePreferenceStore::IsReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

void SqlitePreferenceStore::ReportValue(const std::string& key, const std::string& problem) const {
    // insert reports false for a key already in the set, so each damaged key is logged once.
    if (!reportedValues_.insert(key).second) return;
    Log::Warning("Preference \"" + key + "\" in " + path_.string() + " is damaged: " + problem);
}

// The kind is part of the query, so a key that holds a string finds no row. A failed step also
// reads as absent.
std::optional<int> SqlitePreferenceStore::FindInt(const std::string& key) const {
    Statement s(db_, "SELECT value FROM preferences WHERE key = ?1 AND kind = 'int'");
    if (!s) return std::nullopt;
    BindKey(s.stmt, key);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    std::string problem;
    const auto value = ColumnValue(s.stmt, 0).AsInt(problem);
    // A problem does not discard the value by itself: whatever AsInt returned still goes to the
    // caller.
    if (!problem.empty()) ReportValue(key, problem);
    return value;
}

std::optional<std::string> SqlitePreferenceStore::FindString(const std::string& key) const {
    Statement s(db_, "SELECT value FROM preferences WHERE key = ?1 AND kind = 'string'");
    if (!s) return std::nullopt;
    BindKey(s.stmt, key);
    if (sqlite3_step(s.stmt) != SQLITE_ROW) return std::nullopt;
    std::string problem;
    auto value = ColumnValue(s.stmt, 0).AsString(problem);
    if (!problem.empty()) ReportValue(key, problem);
    return value;
}

// Ignores the kind, so this can be true for a key where FindInt finds nothing.
bool SqlitePreferenceStore::HasKey(const std::string& key) const {
    Statement s(db_, "SELECT 1 FROM preferences WHERE key = ?1");
    if (!s) return false;
    BindKey(s.stmt, key);
    return sqlite3_step(s.stmt) == SQLITE_ROW;
}

// One flag covers all keys, unlike ReportValue. Call it straight after the failure, before another
// call on the connection replaces the message it reads.
void SqlitePreferenceStore::ReportWriteFailure(const std::string& key) const {
    if (writeFailureReported_) return;
    writeFailureReported_ = true;
    Log::Error("Preference \"" + key + "\" could not be saved to " + path_.string() + ": " +
               sqlite3_errmsg(db_) + "; later failures of this run are not reported again");
}

// At most one of `text` and `number` is given and becomes parameter 2; a delete passes neither, as
// its SQL has only the key.
void SqlitePreferenceStore::Exec(const char* sql, const std::string& key, const std::string* text,
                                 const int* number) {
    Statement s(db_, sql);
    if (!s) {
        ReportWriteFailure(key);
        return;
    }
    BindKey(s.stmt, key);
    if (text) sqlite3_bind_text(s.stmt, 2, text->c_str(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
    if (number) sqlite3_bind_int(s.stmt, 2, *number);
    if (sqlite3_step(s.stmt) != SQLITE_DONE) ReportWriteFailure(key);
}

// The conflict clause rewrites the kind along with the value, so a key that held a string becomes
// an integer in the same row.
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

// Deleting an absent key also ends in SQLITE_DONE and is no failure.
void SqlitePreferenceStore::DeleteKey(const std::string& key) {
    Exec("DELETE FROM preferences WHERE key = ?1", key, nullptr, nullptr);
}

void SqlitePreferenceStore::DeleteAll() {
    if (sqlite3_exec(db_, "DELETE FROM preferences", nullptr, nullptr, nullptr) != SQLITE_OK)
        ReportWriteFailure("*");
}

bool SqlitePreferenceStore::Transact(const std::function<void()>& change) {
    // Within an open transaction the change simply joins it.
    if (!sqlite3_get_autocommit(db_)) {
        // True here means only that the change ran; whether it is saved depends on the outer
        // transaction's commit.
        change();
        return true;
    }
    // IMMEDIATE takes the write lock before the first read, so that the read cannot go stale.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        ReportWriteFailure("(transaction)");
        return false;
    }
    // The setters called inside use this same connection, so their writes join the transaction.
    change();
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Reported before the rollback, which would replace the connection's error text. False at
        // this point means that `change` has run and its writes are undone, but anything it
        // altered outside the store stays altered.
        ReportWriteFailure("(transaction)");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return true;
}

void SqlitePreferenceStore::Checkpoint() {
    // TRUNCATE leaves an empty journal: what it held is in the main file, and a damaged
    // journal can no longer take it away.
    int logFrames = 0, done = 0;
    // Waits up to the busy timeout for other connections. SQLITE_BUSY is not logged: the writes
    // are still in the journal, where reads find them, and a later checkpoint can move them.
    const int rc = sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, &logFrames, &done);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY)
        Log::Warning("The preference store " + path_.string() +
                     " could not be written through to its main file: " + sqlite3_errmsg(db_));
}

// Transact's result is dropped, so a caller who must know whether the writes were kept should use
// Transact itself.
void SqlitePreferenceStore::WriteTogether(const std::function<void()>& writes) { Transact(writes); }

}  // namespace engine
