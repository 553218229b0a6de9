#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/store/Document.h"

struct sqlite3;

namespace tovira::store {

/// Collections of documents in one SQLite file, in WAL mode. Each write is one transaction;
/// a replace writes the whole document, dropping fields it does not carry. Whole-number
/// fields are indexed, so that the ranking query (a field in descending order, values above
/// 0, a limit) and the count of documents above a value read only what they return.
///
/// Depends on nothing of the engine but the SQLite file check (tovira-server has its own stores).
/// Every operation is safe to call from several threads; they run one at a time.
class DocumentStore {
public:
    static constexpr const char* DefaultFileName = "cloud.sqlite3";
    /// Limits of what the store accepts.
    static constexpr std::size_t MaxNameLength = 64;    // collection and field names
    static constexpr std::size_t MaxIdLength = 128;     // document ids
    static constexpr std::size_t MaxTextLength = 4096;  // bytes of one text value
    static constexpr std::size_t MaxFieldCount = 64;    // fields of one document
    static constexpr int MaxQueryLimit = 1000;          // documents of one ranking query

    /// What `Open` did.
    struct OpenResult {
        std::unique_ptr<DocumentStore> store;             // never null
        bool persistent = false;                          // false: kept in memory only
        std::optional<std::filesystem::path> movedAside;  // where a damaged file went
        std::string message;                              // the error to report, or ""
    };

    /// Opens or creates `fileName` in `dir`. Only a file SQLite finds damaged (or not a
    /// database, or not ours) is moved aside (with its journal files), never overwritten, and a
    /// fresh one started. A file that cannot be written (an I/O error, a full disk, a lock,
    /// permissions) stays where it is and the run works in memory from a copy of it; a folder
    /// that cannot be written leaves an empty store in memory. `message` then says what
    /// happened, in one sentence naming the file.
    static OpenResult Open(const std::filesystem::path& dir, const std::string& fileName = DefaultFileName);
    /// A store that lives in memory only (tests, and the fallback of `Open`).
    static std::unique_ptr<DocumentStore> OpenMemory();

    ~DocumentStore();
    DocumentStore(const DocumentStore&) = delete;
    DocumentStore& operator=(const DocumentStore&) = delete;

    /// The file, or empty for a store in memory.
    const std::filesystem::path& Path() const { return path_; }

    /// Reads document `id`; `found` is left empty when there is none.
    Outcome Get(std::string_view collection, std::string_view id, std::optional<Document>& found) const;
    /// Writes `document` in place of any document with its id.
    Outcome Replace(std::string_view collection, const Document& document);
    Outcome Delete(std::string_view collection, std::string_view id);
    /// Documents whose whole-number `field` is above 0, highest first, at most `limit`
    /// (1 to `MaxQueryLimit`). Equal values: the document that reached the value first comes
    /// first (then by id).
    Outcome QueryDescending(std::string_view collection, std::string_view field, int limit,
                            std::vector<Document>& documents) const;
    /// How many documents have a whole-number `field` above `value`.
    Outcome CountAbove(std::string_view collection, std::string_view field, std::int64_t value,
                       std::int64_t& count) const;

    /// "" when `name` may name a collection or field (1 to 64 letters, digits, '_' or '-'),
    /// else why not.
    static std::string CheckName(std::string_view what, std::string_view name);
    /// "" when `id` may name a document (1 to 128 letters, digits, '_', '-' or '.'), else why not.
    static std::string CheckId(std::string_view id);
    /// "" when `document` may be stored, else the first problem, naming the field.
    static std::string CheckDocument(const Document& document);

private:
    DocumentStore(sqlite3* db, std::filesystem::path path) : db_(db), path_(std::move(path)) {}
    static std::unique_ptr<DocumentStore> OpenFile(const std::filesystem::path& path, std::string& error,
                                                   bool& damaged, std::string& lostJournal);
    /// Takes `db` (closing it on failure) once its tables are ours.
    static std::unique_ptr<DocumentStore> Adopt(sqlite3* db, const std::filesystem::path& path,
                                                std::string& error, bool& damaged);
    std::string SqlError(std::string_view doing) const;

    sqlite3* db_;
    std::filesystem::path path_;
    mutable std::mutex mutex_;
};

}  // namespace tovira::store
