#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "services/plays/Plays.h"

namespace tovira::services {

/// The tickets kept ahead on this device, so that a play started offline still has one, and
/// the best score the verifier is known to have kept: a small file in the data folder
/// (`FileName`, 0600, written whole or not at all), for the one issuer (a server's address, or
/// the device) they came from. Read as hostile input: a file that is too large, not ours, or
/// damaged in any entry is set aside with one error, and the box starts empty.
class TicketBox {
public:
    static constexpr const char* FileName = "play-tickets.json";
    static constexpr std::size_t MaxFileBytes = 16 * 1024;
    static constexpr int MaxTickets = Plays::MaxTicketsPerRequest;

    /// The box in `folder` (in memory without one) for tickets of `issuer`; tickets of another
    /// issuer found there are dropped.
    TicketBox(std::optional<std::filesystem::path> folder, std::string issuer);

    /// Takes the oldest ticket still valid at `now` (Unix seconds) out of the box for good,
    /// dropping the expired ones; nothing when none is left.
    std::optional<Plays::Ticket> Take(std::int64_t now);
    /// Adds new tickets (the box keeps at most `MaxTickets`).
    void Add(const std::vector<Plays::Ticket>& tickets);
    /// The tickets valid at `now`.
    int Count(std::int64_t now) const;

    /// The highest score the verifier answered, kept across runs; 0 when none.
    int KnownBest() const { return knownBest_; }
    void Verified(int score);

    /// Why the last write failed, or "".
    const std::string& WriteError() const { return writeError_; }

private:
    void Read();
    void Write();

    std::optional<std::filesystem::path> path_;
    std::string issuer_;
    std::vector<Plays::Ticket> tickets_;
    int knownBest_ = 0;
    std::string writeError_;
};

}  // namespace tovira::services
