#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "services/analytics/AnalyticsEvent.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tovira::services {

/// How a queue's log lines name what it holds: analytics events by default, or another kind
/// of delivery kept the same way (the uploads of plays).
struct QueueWording {
    std::string label = "Analytics";  // what starts each line
    std::string one = "event";
    std::string many = "events";
};

/// The durable queue of events not yet delivered: SQLite in WAL mode in the data folder
/// (`analytics-queue.sqlite3`), each append its own transaction, so an event whose `Append`
/// returned survives a kill of the program at any later moment (a power cut may lose the last
/// few: commits are not synced to the disk one by one). Events leave it only when
/// `Remove` is told their uuids, after a sink acknowledged them.
class EventQueue {
public:
    static constexpr const char* FileName = "analytics-queue.sqlite3";

    /// Opens the queue in `dir`. Only a file SQLite finds damaged (or not a database) is moved
    /// aside (`…damaged-<time>`) and a fresh one started; a file or folder that cannot be
    /// written (an I/O error, a full disk, permissions) stays in place, and the run queues in
    /// memory. Either way one error is logged and a queue is returned.
    static std::unique_ptr<EventQueue> Open(const std::filesystem::path& dir,
                                            const std::string& fileName = FileName,
                                            QueueWording wording = {});
    static std::unique_ptr<EventQueue> OpenMemory(QueueWording wording = {});
    ~EventQueue();
    EventQueue(const EventQueue&) = delete;
    EventQueue& operator=(const EventQueue&) = delete;

    /// False only when the write failed; the first failure of the run is logged.
    bool Append(const AnalyticsEvent& event);
    /// The oldest `limit` events, oldest first.
    std::vector<AnalyticsEvent> Oldest(int limit) const;
    /// Removes the events with these uuids, in one transaction.
    bool Remove(const std::vector<std::string>& uuids);
    int Count() const;
    bool IsInMemory() const { return inMemory_; }
    const QueueWording& Wording() const { return wording_; }

private:
    EventQueue(sqlite3* db, bool inMemory, QueueWording wording)
        : db_(db), inMemory_(inMemory), wording_(std::move(wording)) {}
    static sqlite3* OpenFile(const std::filesystem::path& path, std::string& error, bool& damaged,
                             const QueueWording& wording);

    sqlite3* db_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;  // prepared once: every event of a play goes through it
    bool inMemory_ = false;
    bool appendFailureReported_ = false;
    QueueWording wording_;
};

}  // namespace tovira::services
