#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "services/core/Completion.h"

namespace tovira::services {

/// Verified plays: a ticket before a play (its seed becomes the play's), the play's record
/// uploaded at its end and answered with what the receiver verified, and the kept best plays
/// downloaded to be watched. The record travels as the bytes the game writes; this service
/// does not read them.
class Plays {
public:
    /// The largest record sent or received.
    static constexpr std::size_t MaxRecordBytes = 256 * 1024;
    /// The longest play or replay id taken from outside.
    static constexpr std::size_t MaxIdLength = 64;
    /// The most tickets one request asks for.
    static constexpr int MaxTicketsPerRequest = 32;

    struct Ticket {
        std::string playId;
        std::int32_t seed = 1;       // 1 .. 2^31-1
        std::int64_t expiresAt = 0;  // Unix seconds
        bool operator==(const Ticket&) const = default;
    };
    struct TicketsResult {
        bool succeeded = false;  // at least one ticket came
        std::vector<Ticket> tickets;
        std::string error;  // why none or fewer than asked came
    };

    struct Upload {
        std::string playId;
        std::string record;
        /// What the play showed: the embedded default trusts it, a server replays the record.
        int claimedScore = 0;
        int claimedBoss = 0;
    };
    struct UploadResult {
        bool succeeded = false;
        int score = 0;
        int boss = 0;
        bool best = false;     // it raised the player's kept best
        std::string replayId;  // the record kept as the player's best play, if any
        std::string error;
        /// When it failed: true when no later attempt can succeed (the record or ticket was
        /// refused), with the receiver's `reason` code; false when it is worth a retry.
        bool refused = false;
        std::string reason;
    };

    struct RecordResult {
        bool succeeded = false;
        std::string record;
        std::string error;
        bool notFound = false;  // no such replay: asking again will not help
    };

    virtual ~Plays() = default;

    /// Asks for up to `count` (1 to `MaxTicketsPerRequest`) new tickets.
    virtual void RequestTickets(int count, Completion<TicketsResult> done) = 0;
    /// Uploads a play's record under its ticket. Sending the same record again under the same
    /// ticket answers as the first time did, so a retry after a lost answer is safe.
    virtual void UploadPlay(Upload play, Completion<UploadResult> done) = 0;
    /// The record kept under `replayId`.
    virtual void DownloadReplay(const std::string& replayId, Completion<RecordResult> done) = 0;

    /// "" when `id` may be a play or replay id (1 to 64 letters, digits, '-' or '_'), else why not.
    static std::string CheckId(const std::string& id);

    /// The service the game uses: the one given to `Use`, else a null one whose requests
    /// fail as "unavailable" (and say once that nothing was wired).
    static Plays& Instance();
    static void Use(std::shared_ptr<Plays> service);
};

}  // namespace tovira::services
