/*
 * Keeps small documents in SQLite, each as a JSON body plus one indexed row per whole-number field
 * for ranking. Open tries the file first, then a repaired or fresh file, a copy in memory and
 * finally an empty store in memory; each connection goes through Adopt, which checks the schema
 * before a store is made. The public reads and writes check their arguments, take the mutex and
 * then run their statements on the one shared connection. Replace and Delete change both tables in
 * one transaction, so the ranking rows keep matching the bodies.
 */
#include "services/store/DocumentStore.h"

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <ctime>

#include <nlohmann/json.hpp>

#include "engine/storage/sqlite/SqliteFile.h"

namespace tovira::store {
namespace {

// `numbers` mirrors every whole-number field of a document so that ranking reads walk an index
// instead of parsing bodies. `since` is the write that gave the field its current value: equal
// values rank by who reached them first.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
    "INSERT OR IGNORE INTO meta (key, value) VALUES ('schema', 1), ('sequence', 0);"
    "CREATE TABLE IF NOT EXISTS documents ("
    " collection TEXT NOT NULL, id TEXT NOT NULL, body TEXT NOT NULL,"
    " PRIMARY KEY (collection, id)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS numbers ("
    " collection TEXT NOT NULL, id TEXT NOT NULL, field TEXT NOT NULL,"
    " value INTEGER NOT NULL, since INTEGER NOT NULL,"
    " PRIMARY KEY (collection, id, field)) WITHOUT ROWID;"
    "CREATE INDEX IF NOT EXISTS numbers_ranking ON numbers (collection, field, value DESC, since, id);";
// Must agree with the 'schema' row that kSchema inserts. That insert ignores an existing row, so
// raising the number does not by itself update older files.
constexpr int kSchemaVersion = 1;

// Owns one prepared statement and finalizes it at the end of its scope. It must not outlive the
// connection it was prepared on.
class Statement {
public:
    // A failed prepare leaves the pointer null and its code is not kept; the caller sees it
    // through the bool test or through Step.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    explicit operator bool() const { return stmt_ != nullptr; }

    Statement& Bind(int index, std::string_view text) {
        // Indexes start at 1. SQLITE_TRANSIENT makes SQLite copy the text at once, so a temporary
        // such as the result of ToJson may be bound.
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int index, std::int64_t number) {
        sqlite3_bind_int64(stmt_, index, number);
        return *this;
    }
    // A statement that failed to prepare reports SQLITE_ERROR here, so callers that compare the
    // result of Step need no separate test.
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    void Reset() {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // comes before each reuse.
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    std::string Text(int column) const {
        // The text is fetched before its length, since the fetch may convert the column and change
        // the byte count. A NULL column becomes an empty string.
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A name next to `path` that no file has yet: cloud.sqlite3.damaged-20261223-013000[-N].
std::filesystem::path AsideName(const std::filesystem::path& path) {
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::filesystem::path candidate = path.string() + ".damaged-" + stamp;
    std::error_code ec;
    // The stamp counts whole seconds, so a second file set aside within one second gets "-2", the
    // next "-3". An error while looking reads as "does not exist" and ends the loop.
    for (int n = 2; std::filesystem::exists(candidate, ec); ++n)
        candidate = path.string() + ".damaged-" + stamp + "-" + std::to_string(n);
    return candidate;
}

bool IsNameChar(char c, bool allowDot) {
    // The ranges are spelled out so that the locale has no say in which characters a name may
    // hold.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || (allowDot && c == '.');
}

std::string Printable(std::string_view text) {
    std::string out;
    for (char c : text.substr(0, 40)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
    return text.size() > 40 ? out + "…" : out;
}

// Well-formed UTF-8: no overlong forms, surrogates or code points beyond U+10FFFF, which the
// JSON of a stored body could not hold.
bool IsUtf8(std::string_view text) {
    // Each round reads one code point: the lead byte gives the number of continuation bytes and
    // the top bits, and each continuation adds six bits. For C3 A9, extra is 1 and c starts at 3,
    // then becomes 3 * 64 + 0x29 = 0xE9.
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int extra = 0;
        char32_t c = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xe0) == 0xc0) {
            extra = 1;
            c = lead & 0x1f;
        } else if ((lead & 0xf0) == 0xe0) {
            extra = 2;
            c = lead & 0x0f;
        } else if ((lead & 0xf8) == 0xf0) {
            extra = 3;
            c = lead & 0x07;
        } else {
            return false;
        }
        // The last continuation byte sits at i + extra and must lie inside the text; this keeps
        // the loop below from reading past the end.
        if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            c = (c << 6) | (next & 0x3f);
        }
        // Indexed by the number of continuation bytes, this is the least code point that needs
        // that length. C0 AF decodes to 0x2F, below 0x80, and is refused as overlong.
        static constexpr char32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (c < smallest[extra] || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) return false;
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

std::string ToJson(const Fields& fields) {
    nlohmann::json body = nlohmann::json::object();
    for (const auto& [name, value] : fields) {
        if (const auto* number = std::get_if<std::int64_t>(&value))
            body[name] = *number;
        else
            body[name] = std::get<std::string>(value);
    }
    // dump throws on text that is not UTF-8, so a document must have passed CheckDocument before
    // it comes here.
    return body.dump();
}

// False when the stored body is not what `ToJson` writes.
bool FromJson(const std::string& text, Fields& fields) {
    const auto body = nlohmann::json::parse(text, nullptr, false);
    if (!body.is_object()) return false;
    for (const auto& [name, value] : body.items()) {
        // The parser stores numbers without a minus sign as unsigned and the others as signed,
        // hence two branches. 9223372036854775808 matches neither and is refused instead of
        // wrapping; fractions, booleans, null and nested values are refused too. Fields read
        // before a refusal stay in the map, so callers must discard it.
        if (value.is_number_integer() && !value.is_number_unsigned())
            fields[name] = value.get<std::int64_t>();
        else if (value.is_number_unsigned() && value.get<std::uint64_t>() <= INT64_MAX)
            fields[name] = static_cast<std::int64_t>(value.get<std::uint64_t>());
        else if (value.is_string())
            fields[name] = value.get<std::string>();
        else
            return false;
    }
    return true;
}

}  // namespace

std::string DocumentStore::CheckName(std::string_view what, std::string_view name) {
    // The text returned is empty for a good name and otherwise a message ready for
    // Outcome::Failure; the argument what puts the kind of name at its start.
    if (name.empty() || name.size() > MaxNameLength)
        return std::string(what) + " name \"" + Printable(name) + "\" must have 1 to " +
               std::to_string(MaxNameLength) + " characters";
    for (char c : name)
        if (!IsNameChar(c, false))
            return std::string(what) + " name \"" + Printable(name) +
                   "\" may hold only letters, digits, '_' and '-'";
    return "";
}

std::string DocumentStore::CheckId(std::string_view id) {
    if (id.empty() || id.size() > MaxIdLength)
        return "document id \"" + Printable(id) + "\" must have 1 to " + std::to_string(MaxIdLength) +
               " characters";
    for (char c : id)
        if (!IsNameChar(c, true))
            return "document id \"" + Printable(id) + "\" may hold only letters, digits, '_', '-' and '.'";
    return "";
}

std::string DocumentStore::CheckDocument(const Document& document) {
    // The id is checked first because the message about the field count quotes it unfiltered. The
    // first problem found is the one reported.
    if (auto problem = CheckId(document.id); !problem.empty()) return problem;
    if (document.fields.size() > MaxFieldCount)
        return "document " + document.id + " has " + std::to_string(document.fields.size()) +
               " fields; at most " + std::to_string(MaxFieldCount) + " are kept";
    for (const auto& [name, value] : document.fields) {
        if (auto problem = CheckName("field", name); !problem.empty()) return problem;
        if (const auto* text = std::get_if<std::string>(&value)) {
            // The limit counts bytes, so text outside ASCII reaches it with fewer characters.
            if (text->size() > MaxTextLength)
                return "field \"" + name + "\" holds " + std::to_string(text->size()) + " bytes; at most " +
                       std::to_string(MaxTextLength) + " are kept";
            if (!IsUtf8(*text)) return "field \"" + name + "\" is not UTF-8 text";
        }
    }
    return "";
}

std::unique_ptr<DocumentStore> DocumentStore::OpenFile(const std::filesystem::path& path, std::string& error,
                                                       bool& damaged, std::string& lostJournal) {
    auto opened = engine::sqlite::OpenChecked(path, "a document store", 2000);
    // Open decides by this flag whether a file that failed is moved aside or left in place, so it
    // is set before any return.
    damaged = opened.damaged;
    if (!opened.db) {
        error = path.string() + ": " + opened.error;
        return nullptr;
    }
    if (opened.readOnly) {
        // Every write would fail: the caller keeps the file in place and works from a copy.
        error = path.string() + ": can be read but not written";
        sqlite3_close(opened.db);
        return nullptr;
    }
    lostJournal = opened.lostJournal;
    return Adopt(opened.db, path, error, damaged);
}

// Takes over the connection: it ends up in the returned store or is closed here, so the caller
// must not touch it afterwards. The version is read before the tables are created, so that a newer
// file is refused unchanged.
std::unique_ptr<DocumentStore> DocumentStore::Adopt(sqlite3* db, const std::filesystem::path& path,
                                                    std::string& error, bool& damaged) {
    const std::string where = path.empty() ? "the store in memory" : path.string();
    auto fail = [&](const std::string& what) {
        // The message is built before the close because sqlite3_errmsg reads from the connection.
        error = where + ": " + what + " (" + sqlite3_errmsg(db) + ")";
        sqlite3_close(db);
        return nullptr;
    };
    // A newer program's file is sound: it must not be moved aside, only left alone.
    int schema = 0;
    {
        // In a new file there is no meta table yet, so the prepare fails and the schema stays 0,
        // which passes.
        Statement version(db, "SELECT value FROM meta WHERE key = 'schema'");
        if (version && version.Step() == SQLITE_ROW) schema = version.Int(0);
    }  // finalized here: a connection with a statement left open does not close
    if (schema > kSchemaVersion) {
        // The damaged flag is left as it came, since the refusal itself is no sign of damage. A
        // copy of such a file meets the same check in Open, which then falls back to an empty
        // store in memory.
        error = where + ": was written by a newer version of the program (schema " + std::to_string(schema) +
                "); use that version or another data folder";
        sqlite3_close(db);
        return nullptr;
    }
    const int rc = sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        // A plain error here is a table of ours with another shape: not our file.
        damaged = engine::sqlite::IsDamage(rc) || rc == SQLITE_ERROR;
        return fail("cannot hold the document tables");
    }
    // Tables of the same names but another shape are not ours.
    for (const char* probe : {"SELECT collection, id, body FROM documents LIMIT 1",
                              "SELECT collection, id, field, value, since FROM numbers LIMIT 1",
                              "SELECT key, value FROM meta LIMIT 1"}) {
        // Preparing is enough to make SQLite look up each table and column; the statement is never
        // stepped.
        Statement s(db, probe);
        if (!s) {
            damaged = true;
            return fail("has tables of another shape");
        }
    }
    return std::unique_ptr<DocumentStore>(new DocumentStore(db, path));
}

std::unique_ptr<DocumentStore> DocumentStore::OpenMemory() {
    sqlite3* db = nullptr;
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                    nullptr);
    std::string error;
    bool damaged = false;
    return Adopt(db, {}, error, damaged);
}

DocumentStore::OpenResult DocumentStore::Open(const std::filesystem::path& dir, const std::string& fileName) {
    OpenResult result;
    auto inMemory = [&](const std::string& why) {
        // This lambda and fromCopy move the result out, so their callers must return straight
        // away.
        result.store = OpenMemory();
        result.persistent = false;
        result.message = why + "; the documents of this run will not be kept";
        return std::move(result);
    };
    const auto path = dir / fileName;
    // Nothing says the file is bad (an I/O error, a full disk, permissions): it stays where it
    // is, and this run works from a copy of what it holds, so the player stays who they are.
    auto fromCopy = [&](const std::string& why) -> std::optional<OpenResult> {
        std::error_code missing;
        if (!std::filesystem::exists(path, missing)) return std::nullopt;
        std::string readError;
        sqlite3* copy = engine::sqlite::CopyIntoMemory(path, readError);
        if (!copy) return std::nullopt;
        bool copyDamaged = false;
        std::string copyError;
        // The copy gets an empty path, so later errors speak of the store in memory and not of the
        // file it came from.
        auto copied = Adopt(copy, {}, copyError, copyDamaged);
        if (!copied) return std::nullopt;
        result.store = std::move(copied);
        result.persistent = false;
        result.message = why + "; the documents saved there are used, but nothing of this run will be kept";
        return std::move(result);
    };
    std::error_code ec;
    engine::sqlite::MakePrivateFolder(dir);
    if (ec || !std::filesystem::is_directory(dir, ec) || access(dir.c_str(), W_OK | X_OK) != 0) {
        // A folder that refuses writes may still be readable, so its documents are tried before an
        // empty store.
        const std::string why = "The data folder " + dir.string() + " cannot be written";
        if (auto copied = fromCopy(why)) return std::move(*copied);
        return inMemory(why);
    }

    std::string error, lostJournal;
    bool damaged = false;
    auto store = OpenFile(path, error, damaged, lostJournal);
    if (!store && damaged) {
        // Never overwrite what may still be recovered by hand: move it, with its journal files.
        const auto aside = AsideName(path);
        // The main file moves first: if that fails, its journal files have not been touched and
        // still belong to it.
        std::filesystem::rename(path, aside, ec);
        if (ec)
            return inMemory("The document store " + path.string() + " is damaged (" + error +
                            ") and cannot be moved aside to " + aside.string());
        // SQLite finds these files by the database's name plus the suffix. They follow under the
        // new name, so that they stay with the old file and are not taken for those of the store
        // opened next at this path.
        for (const char* suffix : {"-wal", "-shm"}) {
            const std::filesystem::path journal = path.string() + suffix;
            if (std::filesystem::exists(journal, ec))
                std::filesystem::rename(journal, aside.string() + suffix, ec);
        }
        result.movedAside = aside;
        // Must come before the second OpenFile, which opens whatever then lies at the path.
        const bool restored = engine::sqlite::RestoreFromJournal(aside, path);
        result.message = "The document store " + path.string() + " was damaged or unreadable (" + error +
                         "); it was moved to " + aside.string() +
                         (restored ? " and the documents its journal held were recovered"
                                   : " and a fresh store was started");
        // Sets the flag and the error anew, so the checks below judge this second attempt.
        store = OpenFile(path, error, damaged, lostJournal);
    }
    if (!store && !damaged)
        if (auto copied = fromCopy("The document store " + error)) return std::move(*copied);
    if (!store) return inMemory("The document store " + path.string() + " cannot be opened (" + error + ")");
    if (!lostJournal.empty())
        result.message =
            "The journal of the document store " + path.string() + "-wal was damaged (" + lostJournal +
            "): the documents written just before the program last stopped are lost, the rest is kept";
    result.store = std::move(store);
    result.persistent = true;
    return result;
}

// sqlite3_close refuses while statements are open; the methods here keep theirs in local scopes,
// so none is left by now.
DocumentStore::~DocumentStore() { sqlite3_close(db_); }

std::string DocumentStore::SqlError(std::string_view doing) const {
    // Reads the connection's latest error, so call it with the mutex held and before anything else
    // runs on the connection.
    return std::string(doing) + " failed in " +
           (path_.empty() ? std::string("the store in memory") : path_.string()) + ": " + sqlite3_errmsg(db_);
}

Outcome DocumentStore::Get(std::string_view collection, std::string_view id,
                           std::optional<Document>& found) const {
    found.reset();
    if (auto problem = CheckName("collection", collection); !problem.empty())
        return Outcome::Failure(problem);
    if (auto problem = CheckId(id); !problem.empty()) return Outcome::Failure(problem);
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT body FROM documents WHERE collection = ?1 AND id = ?2");
    if (!s) return Outcome::Failure(SqlError("Reading a document"));
    s.Bind(1, collection).Bind(2, id);
    const int rc = s.Step();
    // No such document is a success with nothing found; callers must look at found as well as at
    // the outcome.
    if (rc == SQLITE_DONE) return {};
    if (rc != SQLITE_ROW) return Outcome::Failure(SqlError("Reading a document"));
    Document document{std::string(id), {}};
    if (!FromJson(s.Text(0), document.fields))
        return Outcome::Failure("document " + std::string(id) + " of " + std::string(collection) +
                                " is damaged");
    // Set last, so a body that cannot be read leaves found empty.
    found = std::move(document);
    return {};
}

// Stores the document whole: fields it does not name are gone afterwards, not merged. Old numbers
// are read, the write is numbered, the body stored and the number rows rebuilt, all in one
// transaction that any failure rolls back.
Outcome DocumentStore::Replace(std::string_view collection, const Document& document) {
    if (auto problem = CheckName("collection", collection); !problem.empty())
        return Outcome::Failure(problem);
    if (auto problem = CheckDocument(document); !problem.empty()) return Outcome::Failure(problem);
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock before the old numbers are read, so no other connection can
    // change them before they are rewritten.
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Outcome::Failure(SqlError("Starting a write"));
    auto rollback = [&](std::string_view doing) {
        // The message is taken first, because the ROLLBACK would replace the connection's last
        // error.
        Outcome failure = Outcome::Failure(SqlError(doing));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    };

    // Must be read before the number rows are deleted below, which is where the old since values
    // would be lost.
    std::map<std::string, std::pair<std::int64_t, std::int64_t>> before;  // field -> value, since
    {
        Statement old(db_, "SELECT field, value, since FROM numbers WHERE collection = ?1 AND id = ?2");
        if (!old) return rollback("Reading a document's numbers");
        old.Bind(1, collection).Bind(2, document.id);
        int rc;
        while ((rc = old.Step()) == SQLITE_ROW) before[old.Text(0)] = {old.Int(1), old.Int(2)};
        // An incomplete read would give unchanged fields a new since and cost them their place
        // among equals, so it ends the write.
        if (rc != SQLITE_DONE) return rollback("Reading a document's numbers");
    }
    std::int64_t sequence = 0;
    {
        // Every replace gets the next number, which serves as its time without relying on a clock.
        // A rollback takes the increase back as well. The statement is not stepped to its end, so
        // its scope finalizes it before the commit.
        Statement next(db_, "UPDATE meta SET value = value + 1 WHERE key = 'sequence' RETURNING value");
        if (next.Step() != SQLITE_ROW) return rollback("Numbering a write");
        sequence = next.Int(0);
    }
    {
        Statement write(db_,
                        "INSERT INTO documents (collection, id, body) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT (collection, id) DO UPDATE SET body = excluded.body");
        write.Bind(1, collection).Bind(2, document.id).Bind(3, ToJson(document.fields));
        if (write.Step() != SQLITE_DONE) return rollback("Writing a document");
    }
    {
        // Clearing all rows also removes fields that were dropped or turned from a number into a
        // text.
        Statement clear(db_, "DELETE FROM numbers WHERE collection = ?1 AND id = ?2");
        clear.Bind(1, collection).Bind(2, document.id);
        if (clear.Step() != SQLITE_DONE) return rollback("Writing a document's numbers");
    }
    Statement add(db_,
                  "INSERT INTO numbers (collection, id, field, value, since) VALUES (?1, ?2, ?3, ?4, ?5)");
    for (const auto& [name, value] : document.fields) {
        const auto* number = std::get_if<std::int64_t>(&value);
        if (!number) continue;
        const auto old = before.find(name);
        // If a score of 500 was reached in write 7 and write 12 brings 500 again, since stays 7;
        // with 600 it becomes 12. A later return to 500 in write 15 counts from 15, as only the
        // value just before is compared.
        const std::int64_t since =
            old != before.end() && old->second.first == *number ? old->second.second : sequence;
        add.Reset();
        add.Bind(1, collection).Bind(2, document.id).Bind(3, name).Bind(4, *number).Bind(5, since);
        if (add.Step() != SQLITE_DONE) return rollback("Writing a document's numbers");
    }
    // A failed commit can leave the transaction open, which would make the next BEGIN fail, so it
    // is rolled back too.
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        return rollback("Finishing a write");
    return {};
}

Outcome DocumentStore::Delete(std::string_view collection, std::string_view id) {
    if (auto problem = CheckName("collection", collection); !problem.empty())
        return Outcome::Failure(problem);
    if (auto problem = CheckId(id); !problem.empty()) return Outcome::Failure(problem);
    std::lock_guard lock(mutex_);
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return Outcome::Failure(SqlError("Starting a write"));
    // Both tables are cleared in one transaction, so that no ranking row outlives its document.
    // Deleting an id that does not exist changes no row and succeeds.
    for (const char* sql : {"DELETE FROM numbers WHERE collection = ?1 AND id = ?2",
                            "DELETE FROM documents WHERE collection = ?1 AND id = ?2"}) {
        Statement s(db_, sql);
        s.Bind(1, collection).Bind(2, id);
        if (s.Step() != SQLITE_DONE) {
            Outcome failure = Outcome::Failure(SqlError("Deleting a document"));
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            return failure;
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        Outcome failure = Outcome::Failure(SqlError("Finishing a delete"));
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        return failure;
    }
    return {};
}

// Gives the documents with the largest values of one field, best first. On failure the list is
// empty, even if some rows had been read.
Outcome DocumentStore::QueryDescending(std::string_view collection, std::string_view field, int limit,
                                       std::vector<Document>& documents) const {
    documents.clear();
    if (auto problem = CheckName("collection", collection); !problem.empty())
        return Outcome::Failure(problem);
    if (auto problem = CheckName("field", field); !problem.empty()) return Outcome::Failure(problem);
    if (limit < 1 || limit > MaxQueryLimit)
        return Outcome::Failure("a query's limit must be 1 to " + std::to_string(MaxQueryLimit) + ", not " +
                                std::to_string(limit));
    std::lock_guard lock(mutex_);
    // Values of zero or less are left out. Equal values go to the smaller since and then to the
    // id, which makes the order definite: 900 since 4 comes before 900 since 9, and both before
    // 800.
    Statement s(
        db_,
        "SELECT d.id, d.body FROM numbers n JOIN documents d ON d.collection = n.collection AND d.id = n.id "
        "WHERE n.collection = ?1 AND n.field = ?2 AND n.value > 0 "
        "ORDER BY n.value DESC, n.since, n.id LIMIT ?3");
    if (!s) return Outcome::Failure(SqlError("A ranking query"));
    s.Bind(1, collection).Bind(2, field).Bind(3, static_cast<std::int64_t>(limit));
    int rc;
    while ((rc = s.Step()) == SQLITE_ROW) {
        Document document{s.Text(0), {}};
        if (!FromJson(s.Text(1), document.fields)) {
            documents.clear();
            return Outcome::Failure("document " + document.id + " of " + std::string(collection) +
                                    " is damaged");
        }
        documents.push_back(std::move(document));
    }
    if (rc != SQLITE_DONE) {
        documents.clear();
        return Outcome::Failure(SqlError("A ranking query"));
    }
    return {};
}

// Counts strictly larger values, so the result plus one is the rank that value would have: among
// 300, 200 and 200, one lies above 200, which gives both rank 2.
Outcome DocumentStore::CountAbove(std::string_view collection, std::string_view field, std::int64_t value,
                                  std::int64_t& count) const {
    count = 0;
    if (auto problem = CheckName("collection", collection); !problem.empty())
        return Outcome::Failure(problem);
    if (auto problem = CheckName("field", field); !problem.empty()) return Outcome::Failure(problem);
    std::lock_guard lock(mutex_);
    Statement s(db_, "SELECT count(*) FROM numbers WHERE collection = ?1 AND field = ?2 AND value > ?3");
    if (!s) return Outcome::Failure(SqlError("A count query"));
    s.Bind(1, collection).Bind(2, field).Bind(3, value);
    // A count yields a row even when nothing matches, so a step without one is an error and not a
    // zero.
    if (s.Step() != SQLITE_ROW) return Outcome::Failure(SqlError("A count query"));
    count = s.Int(0);
    return {};
}

}  // namespace tovira::store
