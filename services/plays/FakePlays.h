#pragma once

#include <map>
#include <string>

#include "services/core/HeldCompletions.h"
#include "services/plays/Plays.h"

namespace tovira::services {

/// Plays in memory, for tests: tickets "fake-play-1", "fake-play-2", … with seeds 101, 102, …;
/// an upload is answered with its claimed score (or `verified`, when set) and kept as the best
/// when it beats the best one; requests can be made to fail, refused or held.
class FakePlays final : public Plays {
public:
    void RequestTickets(int count, Completion<TicketsResult> done) override;
    void UploadPlay(Upload play, Completion<UploadResult> done) override;
    void DownloadReplay(const std::string& replayId, Completion<RecordResult> done) override;

    /// The next `count` requests fail as an outage would (worth a retry).
    void FailNext(int count = 1) { failures_ = count; }
    /// The next upload is refused for good with `reason`.
    void RefuseNext(std::string reason) { refuseReason_ = std::move(reason); }
    HeldCompletions completions;

    struct Kept {
        std::string record;  // "" while the ticket is unused
        UploadResult answer;
    };
    std::map<std::string, Kept> tickets;         // by playId
    std::map<std::string, std::string> replays;  // by replayId
    int bestScore = 0;
    int ticketRequests = 0;
    int uploads = 0;
    int downloads = 0;

private:
    UploadResult Answer(const Upload& play);
    bool Failing();

    int failures_ = 0;
    int madeTickets_ = 0;
    std::string refuseReason_;
};

}  // namespace tovira::services
