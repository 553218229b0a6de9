#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "server/AnalyticsEvent.h"
#include "server/Document.h"

namespace tovira::server {

/// The store could not answer (it is away, or it failed); the request may be retried.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The store refused a write for want of disk space (it still reads).
class StoreFullError : public StoreError {
public:
    using StoreError::StoreError;
};

/// The field a ranking is ordered by.
enum class RankingField { Score, Boss };

/// One line of a ranking: what anybody may see of another player's document.
struct RankingEntry {
    std::string userId;
    std::string name;
    int32_t score = 0;
    int32_t boss = 0;
    std::optional<std::string> replayId;  // the player's kept best play, when there is one
};

/// A ticket for one play: the seed it is played with, and once a record of it is verified, the
/// digest of that record and what it gave.
struct PlayTicket {
    std::string playId;
    std::string userId;
    int32_t seed = 1;
    int64_t issuedAt = 0;   // Unix seconds
    int64_t expiresAt = 0;  // Unix seconds
    bool used = false;
    std::string recordDigest;
    int32_t score = 0;
    int32_t boss = 0;
    bool best = false;
};

/// What a verified play left: the stored values and the player's kept best play.
struct PlayOutcome {
    int32_t score = 0;
    int32_t boss = 0;
    bool best = false;                    // it raised the stored score; its record is now kept
    std::optional<std::string> replayId;  // the player's kept best play
};

/// Where a player stands: its value and the number of players with a greater one.
struct RankingPlace {
    int32_t value = 0;
    int64_t ahead = 0;
};

/// A read of the ranking for the holder of a token, with the token's check: both seen at one
/// moment after the call began.
struct TokenRead {
    bool done = true;                   // false: it would have had to wait, as it was asked not to
    std::optional<std::string> userId;  // the token's player, when the token is a current one
    std::optional<RankingPlace> place;  // a place: where that player stands, when it has a value
    int64_t count = 0;                  // a count: the players above the value asked about
};

/// What the server keeps: users and the hashes of their tokens, the documents of the
/// collection "Tovira", the remote configuration and the analytics events. Every call is one
/// transaction, safe to call from several threads at once; failures throw `StoreError`.
///
/// Rankings order by the field descending, then by the time the value was first reached
/// (earlier first), then by user id, over documents whose value is above 0.
class Store {
public:
    virtual ~Store() = default;

    /// Applies the numbered schema changes not applied yet; returns the ones it applied.
    virtual std::vector<int> Migrate() = 0;
    virtual int SchemaVersion() = 0;

    virtual void CreateUser(const std::string& userId, const std::string& tokenHash, int64_t now) = 0;
    /// The user holding the token of this hash, when it is not revoked.
    virtual std::optional<std::string> FindUser(const std::string& tokenHash) = 0;
    /// Replaces the user's token `oldHash` by `newHash`; false when `oldHash` is not current.
    virtual bool RotateToken(const std::string& oldHash, const std::string& newHash) = 0;
    /// Revokes a token; false when it was not current.
    virtual bool RevokeToken(const std::string& tokenHash) = 0;

    virtual std::optional<Document> ReadDocument(const std::string& userId) = 0;
    /// Replaces the user's whole document.
    virtual void WriteDocument(const std::string& userId, const Document& document, int64_t now) = 0;
    /// Replaces the user's document but its score and boss, which stay the stored ones (0 for a
    /// new document): those are raised only by verified plays. Returns what is stored.
    virtual Document WriteDocumentKeepingValues(const std::string& userId, const Document& document,
                                                int64_t now) = 0;

    /// Stores `ticket` unless its player holds `maxOpen` unused, unexpired tickets at
    /// `ticket.issuedAt` already; false then.
    virtual bool IssueTicket(const PlayTicket& ticket, int maxOpen) = 0;
    virtual std::optional<PlayTicket> FindTicket(const std::string& playId) = 0;
    /// In one transaction: marks the unused ticket used by a record of `digest` that verified
    /// to `score` and `boss`, raises the document's values to them, and keeps `record` as the
    /// player's best play under `replayId` when it raised the score. Nothing when the ticket
    /// is not this player's unused one (another upload of it was first).
    virtual std::optional<PlayOutcome> UseTicket(const std::string& playId, const std::string& userId,
                                                 const std::string& digest, int32_t score, int32_t boss,
                                                 const std::string& record, const std::string& replayId,
                                                 int64_t now) = 0;
    /// The player's kept best play's id, if any.
    virtual std::optional<std::string> BestReplayId(const std::string& userId) = 0;
    /// The bytes of a kept best play.
    virtual std::optional<std::string> ReadReplay(const std::string& replayId) = 0;

    virtual std::vector<RankingEntry> Ranking(RankingField field, int limit) = 0;
    /// Nothing when the player has no document or its value is not above 0.
    virtual std::optional<RankingPlace> Place(RankingField field, const std::string& userId) = 0;

    /// How many documents have a value of `field` above `value` (a missing field counts as none).
    virtual int64_t CountAbove(RankingField field, int64_t value) = 0;

    /// `FindUser` and then `Place` (or `CountAbove`) for that user, in one read of the store
    /// where it can. With `mayWait` false it reads nothing rather than wait for the store (or
    /// another caller), and says so: for a caller that must not be held up.
    virtual TokenRead PlaceOfToken(const std::string& tokenHash, RankingField field, bool mayWait) {
        if (!mayWait) return {.done = false, .userId = {}, .place = {}, .count = 0};
        TokenRead read;
        read.userId = FindUser(tokenHash);
        if (read.userId) read.place = Place(field, *read.userId);
        return read;
    }
    virtual TokenRead CountForToken(const std::string& tokenHash, RankingField field, int64_t above,
                                    bool mayWait) {
        if (!mayWait) return {.done = false, .userId = {}, .place = {}, .count = 0};
        TokenRead read;
        read.userId = FindUser(tokenHash);
        if (read.userId) read.count = CountAbove(field, above);
        return read;
    }

    virtual std::map<std::string, std::string> ConfigValues() = 0;
    virtual void SetConfig(const std::string& key, const std::string& value, int64_t now) = 0;

    /// Stores the events whose uuid is new; returns how many were new.
    virtual size_t AddEvents(const std::string& userId, const std::vector<AnalyticsEvent>& events,
                             int64_t now) = 0;
    /// Every event received at `since` (microseconds) or later, in the order received.
    virtual void ExportEvents(int64_t since, const std::function<void(const StoredEvent&)>& sink) = 0;

    /// Throws when the store does not answer.
    virtual void Ping() = 0;
};

}  // namespace tovira::server
