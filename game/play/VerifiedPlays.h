#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/play/PlayRecord.h"
#include "services/analytics/EventDelivery.h"
#include "services/plays/Plays.h"
#include "services/plays/TicketBox.h"

namespace tovira {

/// The game's side of verified plays: a play takes a kept ticket as it starts (the ticket's
/// seed becomes the play's, and the ticket is gone for good), and a few are kept ahead so that
/// a play started offline has one; a play without a ticket is a local play only. At its end a
/// ticketed play that beat the best the verifier is known to keep goes into the durable upload
/// queue, and each verified answer raises the best the game shows.
///
/// Process-wide, as the ranking: `Start` (from app/, with the data folder's box and queue)
/// turns it on; without it no ticket is taken and nothing is uploaded.
class VerifiedPlays {
public:
    static constexpr int Ahead = 3;
    static constexpr const char* QueueFileName = "plays-queue.sqlite3";
    /// Unix seconds (a test's clock in place of the system's).
    using Clock = std::function<std::int64_t()>;

    static void Start(std::unique_ptr<services::TicketBox> box, std::unique_ptr<services::EventQueue> queue,
                      Clock clock = {});
    /// Sends what is queued for up to `maxSeconds`, then lets everything go (a run's end).
    static void Stop(double maxSeconds);
    static bool IsStarted() { return box_ != nullptr; }

    /// Asks for tickets when fewer than `Ahead` are kept and no request is out (at most once
    /// per back-off after a failure); the frame loop calls it.
    static void Pump();

    /// At a play's start, before its random numbers are drawn: the seed of the ticket it takes,
    /// or nothing for a local play (none kept, or the seed was fixed for the run).
    static std::optional<std::int32_t> TakeTicket(bool seedFixed);
    /// At a play's end, with its record: queues its upload when it had a ticket and beat the
    /// best known. True when queued.
    static bool PlayEnded(const PlayRecord& record);

    /// The best score the verifier answered (kept across runs).
    static int KnownBest() { return box_ ? box_->KnownBest() : 0; }
    static int TicketsKept();
    static int Queued() { return delivery_ ? delivery_->Queued() : 0; }
    static services::EventDelivery* Delivery() { return delivery_.get(); }

    /// Everything back to its start, nothing sent (tests).
    static void Reset();

private:
    static void OnVerified(const std::string& playId, const services::Plays::UploadResult& answer);
    static std::int64_t Now();

    static inline std::unique_ptr<services::TicketBox> box_;
    static inline std::shared_ptr<services::EventDelivery> delivery_;
    static inline Clock clock_;
    static inline std::optional<services::Plays::Ticket> current_;
    static inline int bestAtStart_ = 0;
    static inline bool asking_ = false;
    static inline int askFailures_ = 0;
    static inline double askAgainAt_ = 0.0;
    // Answers still on their way from a box that was let go change nothing.
    static inline std::uint64_t generation_ = 0;
};

}  // namespace tovira
