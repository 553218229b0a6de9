/*
 * Keeps undelivered events as rows of one SQLite table, in a file or in memory. Opening tries the
 * file, then a replacement if the file is damaged, then memory, so a caller gets a queue each way.
 * Events enter through a single kept insert statement, are read back in insertion order as parsed
 * JSON, and leave by uuid in one transaction. Reading removes nothing, so the same events come
 * back until their uuids are handed to the removal.
 */
#include "services/analytics/EventQueue.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>

#include "engine/app/Log.h"
#include "engine/storage/sqlite/SqliteFile.h"

namespace tovira::services {
namespace {

// AUTOINCREMENT never hands out a `seq` again, so ordering by it is append order even after
// deletes. The UNIQUE uuid is what the insert's OR IGNORE relies on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " uuid TEXT NOT NULL UNIQUE,"
    " body TEXT NOT NULL)";

// Finalizes its statement at the end of the scope. A failed prepare leaves `stmt` null, which
// tests false and is harmless to finalize.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr); }
    ~Statement() { sqlite3_finalize(stmt); }
    explicit operator bool() const { return stmt != nullptr; }
};

std::string Stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

// The caller owns the handle returned. On null, `error` holds the reason and `damaged` tells
// `Open` whether the file may be moved aside.
sqlite3* EventQueue::OpenFile(const std::filesystem::path& path, std::string& error, bool& damaged,
                              const QueueWording& wording) {
    // At NORMAL a commit is in the log, not yet on the disk: a killed program keeps it, only a
    // power cut may lose the last few. FULL would sync the disk on every event, a stall of many
    // milliseconds on the frame that sends it.
    auto opened = engine::sqlite::OpenChecked(path, "an event queue", 2000);
    damaged = opened.damaged;
    if (!opened.db) {
        error = path.string() + " " + opened.error;
        return nullptr;
    }
    // Accepting a read-only database would make every later insert fail, so it counts as a failed
    // open and `Open` goes on to memory.
    if (opened.readOnly) {
        error = path.string() + " can be read but not written";
        sqlite3_close(opened.db);
        return nullptr;
    }
    if (sqlite3_exec(opened.db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
        // The message belongs to the connection, so it is copied before the close.
        error = path.string() + " has no event table (" + sqlite3_errmsg(opened.db) + ")";
        sqlite3_close(opened.db);
        return nullptr;
    }
    // A lost journal does not fail the open: the queue is usable, only its latest rows are gone.
    if (!opened.lostJournal.empty())
        engine::Log::Error(wording.label + ": the journal of " + path.string() + "-wal was damaged (" +
                           opened.lostJournal + "); the " + wording.many +
                           " queued just before the program last stopped are lost");
    return opened.db;
}

std::unique_ptr<EventQueue> EventQueue::Open(const std::filesystem::path& dir, const std::string& fileName,
                                             QueueWording wording) {
    const std::filesystem::path path = dir / fileName;
    std::error_code ec;
    engine::sqlite::MakePrivateFolder(dir);
    std::string error;
    bool damaged = false;
    if (sqlite3* db = OpenFile(path, error, damaged, wording))
        return std::unique_ptr<EventQueue>(new EventQueue(db, false, wording));

    // Only damage moves the file: what cannot be written now keeps its events for a later run.
    if (damaged) {
        const std::filesystem::path aside = path.string() + ".damaged-" + Stamp();
        std::filesystem::rename(path, aside, ec);
        if (!ec) {
            // SQLite finds these files by the database's name: a `-wal` left behind would sit
            // beside the new file, and the moved one would lack its journal. Either may not exist,
            // so errors are ignored.
            for (const char* suffix : {"-wal", "-shm"}) {
                std::error_code ignored;
                std::filesystem::rename(path.string() + suffix, aside.string() + suffix, ignored);
            }
            std::string again;
            // Runs before the second `OpenFile`, which would otherwise create an empty queue at
            // `path` first.
            const bool restored = engine::sqlite::RestoreFromJournal(aside, path, kSchema);
            // Uses its own error string, so the line logged on success still gives the reason the
            // first file was moved.
            if (sqlite3* db = OpenFile(path, again, damaged, wording)) {
                engine::Log::Error(wording.label + ": " + error + "; it was moved aside as " +
                                   aside.string() +
                                   (restored ? " and the " + wording.many + " its journal held were recovered"
                                             : std::string(" and a new queue started")));
                return std::unique_ptr<EventQueue>(new EventQueue(db, false, wording));
            }
            error = again;
        }
    }
    engine::Log::Error(wording.label + ": " + error + "; " + wording.many +
                       " are queued in memory for this run and are lost if it stops before "
                       "they are delivered");
    return OpenMemory(wording);
}

std::unique_ptr<EventQueue> EventQueue::OpenMemory(QueueWording wording) {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return std::unique_ptr<EventQueue>(new EventQueue(db, true, std::move(wording)));
}

EventQueue::~EventQueue() {
    // Must come before the close: `sqlite3_close` refuses a connection that still has an
    // unfinalized statement.
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

// A uuid already queued is ignored by the insert, which still ends in SQLITE_DONE, so a repeat
// returns true and adds no row.
bool EventQueue::Append(const AnalyticsEvent& event) {
    if (!insert_)
        sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO events (uuid, body) VALUES (?1, ?2)", -1, &insert_,
                           nullptr);
    const std::string body = event.ToJson().dump();
    bool done = false;
    if (insert_) {
        sqlite3_bind_text(insert_, 1, event.uuid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert_, 2, body.c_str(), -1, SQLITE_TRANSIENT);
        done = sqlite3_step(insert_) == SQLITE_DONE;
    }
    const std::string error = sqlite3_errmsg(db_);
    // Without the reset, the next event's binds on this kept statement would be refused.
    if (insert_) sqlite3_reset(insert_);
    if (done) return true;
    // A queue that fails once fails for every event of the run: one line says so.
    if (!appendFailureReported_) {
        appendFailureReported_ = true;
        engine::Log::Error(wording_.label + ": the " + wording_.one + " \"" + event.name +
                           "\" could not be queued (" + error + "); later " + wording_.many +
                           " that fail in this run are not reported again");
    }
    return false;
}

// The limit counts rows read, not events returned: with a limit of 50 and 3 unreadable rows, 47
// events come back.
std::vector<AnalyticsEvent> EventQueue::Oldest(int limit) const {
    std::vector<AnalyticsEvent> events;
    Statement select(db_, "SELECT body FROM events ORDER BY seq LIMIT ?1");
    if (!select) return events;
    sqlite3_bind_int(select.stmt, 1, limit);
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        std::string error;
        // Parsing without exceptions turns bad text into a discarded value, which goes to
        // `FromJson` instead of throwing here.
        const nlohmann::json json = nlohmann::json::parse(text ? text : "", nullptr, false);
        if (auto e = AnalyticsEvent::FromJson(json, error))
            events.push_back(std::move(*e));
        else
            engine::Log::Error(wording_.label + ": a queued " + wording_.one + " cannot be read (" + error +
                               "); it is skipped");
    }
    return events;
}

// All or nothing. A uuid that is not in the table deletes no row and is no failure.
bool EventQueue::Remove(const std::vector<std::string>& uuids) {
    if (uuids.empty()) return true;
    bool ok = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    {
        Statement remove(db_, "DELETE FROM events WHERE uuid = ?1");
        for (const std::string& uuid : uuids) {
            if (!ok || !remove) break;
            sqlite3_bind_text(remove.stmt, 1, uuid.c_str(), -1, SQLITE_TRANSIENT);
            ok = sqlite3_step(remove.stmt) == SQLITE_DONE;
            sqlite3_reset(remove.stmt);
        }
        // If the prepare failed, the loop stopped with `ok` still true; this keeps an empty
        // transaction from passing as a removal.
        ok = ok && remove;
    }
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        engine::Log::Error(wording_.label + ": delivered " + wording_.many +
                           " could not be taken off the queue (" + sqlite3_errmsg(db_) +
                           "); they will be delivered again, and dropped as repeats");
        // Comes after the log line, since it would replace the message read there. A transaction
        // left open would take in later appends uncommitted and make the next BEGIN fail.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

// A query that fails also gives 0, the same as an empty queue.
int EventQueue::Count() const {
    Statement count(db_, "SELECT COUNT(*) FROM events");
    return count && sqlite3_step(count.stmt) == SQLITE_ROW ? sqlite3_column_int(count.stmt, 0) : 0;
}

}  // namespace tovira::services
