#include "services/analytics/EventQueue.h"

#include <sqlite3.h>

#include <chrono>
#include <ctime>

#include "engine/app/Log.h"

namespace tovira::services {
namespace {

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS events ("
    " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
    " uuid TEXT NOT NULL UNIQUE,"
    " body TEXT NOT NULL)";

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

sqlite3* EventQueue::OpenFile(const std::filesystem::path& path, std::string& error) {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](const char* what) -> sqlite3* {
        error = path.string() + " " + what + " (" + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ")";
        if (db) sqlite3_close(db);
        return nullptr;
    };
    if (rc != SQLITE_OK) return fail("cannot be opened");
    sqlite3_busy_timeout(db, 2000);
    if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr) != SQLITE_OK)
        return fail("is not an event queue");
    // In WAL mode at NORMAL a commit is in the log, not yet on the disk: a killed program keeps
    // it, only a power cut may lose the last few. FULL would sync the disk on every event, a
    // stall of many milliseconds on the frame that sends it.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    {
        Statement check(db, "PRAGMA quick_check");
        const bool ok =
            check && sqlite3_step(check.stmt) == SQLITE_ROW &&
            std::string(reinterpret_cast<const char*>(sqlite3_column_text(check.stmt, 0))) == "ok";
        if (!ok) return fail("is damaged");
    }
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) return fail("has no event table");
    return db;
}

std::unique_ptr<EventQueue> EventQueue::Open(const std::filesystem::path& dir) {
    const std::filesystem::path path = dir / FileName;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string error;
    if (sqlite3* db = OpenFile(path, error)) return std::unique_ptr<EventQueue>(new EventQueue(db, false));

    if (std::filesystem::exists(path, ec) && std::filesystem::file_size(path, ec) > 0) {
        const std::filesystem::path aside = path.string() + ".damaged-" + Stamp();
        std::filesystem::rename(path, aside, ec);
        if (!ec) {
            for (const char* suffix : {"-wal", "-shm"}) {
                std::error_code ignored;
                std::filesystem::rename(path.string() + suffix, aside.string() + suffix, ignored);
            }
            std::string again;
            if (sqlite3* db = OpenFile(path, again)) {
                engine::Log::Error("Analytics: " + error + "; it was moved aside as " + aside.string() +
                                   " and a new queue started");
                return std::unique_ptr<EventQueue>(new EventQueue(db, false));
            }
            error = again;
        }
    }
    engine::Log::Error("Analytics: " + error +
                       "; events are queued in memory for this run and are lost if it stops before "
                       "they are delivered");
    return OpenMemory();
}

std::unique_ptr<EventQueue> EventQueue::OpenMemory() {
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, kSchema, nullptr, nullptr, nullptr);
    return std::unique_ptr<EventQueue>(new EventQueue(db, true));
}

EventQueue::~EventQueue() {
    sqlite3_finalize(insert_);
    sqlite3_close(db_);
}

bool EventQueue::Append(const AnalyticsEvent& event) {
    if (!insert_)
        sqlite3_prepare_v2(db_, "INSERT OR IGNORE INTO events (uuid, body) VALUES (?1, ?2)", -1, &insert_,
                           nullptr);
    const std::string body = event.ToJson().dump();
    if (insert_) {
        sqlite3_bind_text(insert_, 1, event.uuid.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert_, 2, body.c_str(), -1, SQLITE_TRANSIENT);
        const bool done = sqlite3_step(insert_) == SQLITE_DONE;
        const std::string error = sqlite3_errmsg(db_);
        sqlite3_reset(insert_);
        if (done) return true;
        engine::Log::Error(std::string("Analytics: the event \"") + event.name + "\" could not be queued (" +
                           error + ")");
        return false;
    }
    engine::Log::Error(std::string("Analytics: the event \"") + event.name + "\" could not be queued (" +
                       sqlite3_errmsg(db_) + ")");
    return false;
}

std::vector<AnalyticsEvent> EventQueue::Oldest(int limit) const {
    std::vector<AnalyticsEvent> events;
    Statement select(db_, "SELECT body FROM events ORDER BY seq LIMIT ?1");
    if (!select) return events;
    sqlite3_bind_int(select.stmt, 1, limit);
    while (sqlite3_step(select.stmt) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select.stmt, 0));
        std::string error;
        const nlohmann::json json = nlohmann::json::parse(text ? text : "", nullptr, false);
        if (auto e = AnalyticsEvent::FromJson(json, error))
            events.push_back(std::move(*e));
        else
            engine::Log::Error("Analytics: a queued event cannot be read (" + error + "); it is skipped");
    }
    return events;
}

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
        ok = ok && remove;
    }
    if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (!ok) {
        engine::Log::Error(std::string("Analytics: delivered events could not be taken off the queue (") +
                           sqlite3_errmsg(db_) + "); they will be delivered again, and dropped as repeats");
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return ok;
}

int EventQueue::Count() const {
    Statement count(db_, "SELECT COUNT(*) FROM events");
    return count && sqlite3_step(count.stmt) == SQLITE_ROW ? sqlite3_column_int(count.stmt, 0) : 0;
}

}  // namespace tovira::services
