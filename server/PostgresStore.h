#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/RankIndex.h"
#include "server/Store.h"

namespace tovira::server {

/// The store in a PostgreSQL database, shared by any number of server processes. Connections
/// are pooled; one that breaks is dropped, and the next call connects anew, so the server
/// answers again by itself once the database is back.
class PostgresStore final : public Store {
public:
    /// `url` is a libpq connection address (postgresql://user@host/db?…). The first connection
    /// is made at once: throws `StoreError` when the database cannot be reached.
    explicit PostgresStore(std::string url);
    ~PostgresStore() override;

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

    class Connection;

private:
    /// After a write that logged changes of counts: folds the log now and then.
    void CountsMoved(Connection& db);
    class Lease;
    Lease Acquire();
    TokenRead ReadForToken(const std::string& tokenHash, RankingField field, std::optional<int64_t> above,
                           bool mayWait);

    std::string url_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::chrono::steady_clock::time_point retryConnectAt_;  // no new connection tried before
    RankIndex index_;
    std::atomic<int64_t> countWrites_{0};  // writes of counts by this process, for trimming the log
};

}  // namespace tovira::server
