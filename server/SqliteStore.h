#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "server/RankIndex.h"
#include "server/Store.h"

struct sqlite3;

namespace tovira::server {

/// The store in one SQLite file, in WAL mode: one writing connection, taken in turn, and a
/// pool of reading connections that read beside it. For one server process.
class SqliteStore final : public Store {
public:
    enum class Sync { Normal, Full };

    /// Opens (or creates) the file. `Normal` keeps every acknowledged write through a crash of
    /// the server; `Full` also through a power cut, at the cost of a disk flush per write.
    /// Throws `StoreError` when the file cannot be opened.
    SqliteStore(const std::filesystem::path& file, Sync sync);
    ~SqliteStore() override;

    std::vector<int> Migrate() override;
    int SchemaVersion() override;
    void CreateUser(const std::string& userId, const std::string& tokenHash, int64_t now) override;
    std::optional<std::string> FindUser(const std::string& tokenHash) override;
    bool RotateToken(const std::string& oldHash, const std::string& newHash) override;
    bool RevokeToken(const std::string& tokenHash) override;
    std::optional<Document> ReadDocument(const std::string& userId) override;
    void WriteDocument(const std::string& userId, const Document& document, int64_t now) override;
    Document WriteDocumentKeepingValues(const std::string& userId, const Document& document,
                                        int64_t now) override;
    bool IssueTicket(const PlayTicket& ticket, int maxOpen) override;
    std::optional<PlayTicket> FindTicket(const std::string& playId) override;
    std::optional<PlayOutcome> UseTicket(const std::string& playId, const std::string& userId,
                                         const std::string& digest, int32_t score, int32_t boss,
                                         const std::string& record, const std::string& replayId,
                                         int64_t now) override;
    std::optional<std::string> BestReplayId(const std::string& userId) override;
    std::optional<std::string> ReadReplay(const std::string& replayId) override;
    std::vector<RankingEntry> Ranking(RankingField field, int limit) override;
    std::optional<RankingPlace> Place(RankingField field, const std::string& userId) override;
    int64_t CountAbove(RankingField field, int64_t value) override;
    TokenRead PlaceOfToken(const std::string& tokenHash, RankingField field, bool mayWait) override;
    TokenRead CountForToken(const std::string& tokenHash, RankingField field, int64_t above,
                            bool mayWait) override;
    std::map<std::string, std::string> ConfigValues() override;
    void SetConfig(const std::string& key, const std::string& value, int64_t now) override;
    size_t AddEvents(const std::string& userId, const std::vector<AnalyticsEvent>& events,
                     int64_t now) override;
    void ExportEvents(int64_t since, const std::function<void(const StoredEvent&)>& sink) override;
    void Ping() override;

    /// Copies the store, while it serves, to a new file `to` (mode 0600), through SQLite's
    /// online backup: a consistent copy of one moment. Throws `StoreError` when it cannot.
    void Backup(const std::filesystem::path& to);

    /// Caps the file at `pages` pages (never below what it holds now; 0 lifts the cap): the
    /// writes that need more fail as on a full disk. For the operator's drills and the tests
    /// of what a full store answers.
    void CapPages(int64_t pages);

    class Connection;

private:
    class Lease;
    Lease Reader();
    std::optional<Lease> IdleReader();  // nothing when every reader is busy
    TokenRead ReadForToken(const std::string& tokenHash, RankingField field, std::optional<int64_t> above,
                           bool mayWait);
    Lease Writer();

    std::filesystem::path file_;
    Sync sync_;
    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    RankIndex index_;

    // Folds the write-ahead log back into the file on a thread of its own, so that no request
    // waits for a checkpoint's disk flush.
    void Checkpoints();
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
};

}  // namespace tovira::server
