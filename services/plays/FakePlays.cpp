/*
 * Answers play requests out of maps and counters, so that a test can arrange an outcome and look
 * at the state afterwards. A request for tickets adds empty entries to tickets; an upload fills
 * its entry with the record and the answer, and a new best score also adds a replay to download.
 * Answers go out through completions, and a failure ordered in advance is used up before the
 * request itself is looked at.
 */
#include "services/plays/FakePlays.h"

namespace tovira::services {

// Uses up one ordered failure per call, whatever the kind of request: after FailNext(2) two
// requests fail and the third goes through.
bool FakePlays::Failing() {
    if (failures_ <= 0) return false;
    --failures_;
    return true;
}

void FakePlays::RequestTickets(int count, Completion<TicketsResult> done) {
    ++ticketRequests;
    TicketsResult result;
    if (Failing()) {
        result.error = "the fake plays service was told to fail";
    } else if (count < 1 || count > MaxTicketsPerRequest) {
        result.error = "asked for " + std::to_string(count) + " tickets";
    } else {
        for (int i = 0; i < count; ++i) {
            ++madeTickets_;
            Ticket ticket{"fake-play-" + std::to_string(madeTickets_), 100 + madeTickets_, 4102444800};
            // An entry without a record is what Answer takes for an unused ticket.
            tickets[ticket.playId] = {};
            result.tickets.push_back(ticket);
        }
        result.succeeded = true;
    }
    completions.Complete(std::move(done), std::move(result));
}

FakePlays::UploadResult FakePlays::Answer(const Upload& play) {
    UploadResult result;
    auto refuse = [&result](std::string reason, std::string error) {
        result.refused = true;
        result.reason = std::move(reason);
        result.error = std::move(error);
        return result;
    };
    if (Failing()) {
        result.error = "the fake plays service was told to fail";
        return result;
    }
    if (!refuseReason_.empty()) {
        // Cleared after the move, since a moved-from string may hold anything; so one order
        // refuses one upload.
        std::string reason = std::move(refuseReason_);
        refuseReason_.clear();
        return refuse(reason, "the fake plays service was told to refuse it");
    }
    if (play.record.empty() || play.record.size() > MaxRecordBytes)
        return refuse("too-large", "a record of " + std::to_string(play.record.size()) + " bytes");
    auto ticket = tickets.find(play.playId);
    if (ticket == tickets.end()) return refuse("ticket-unknown", "no ticket " + play.playId);
    // The same record gets its first answer again and leaves bestScore alone; another record is
    // refused.
    if (!ticket->second.record.empty()) {
        if (ticket->second.record != play.record)
            return refuse("ticket-used", "ticket " + play.playId + " is used");
        return ticket->second.answer;
    }
    result.succeeded = true;
    result.score = play.claimedScore;
    result.boss = play.claimedBoss;
    // A tie is no best: with bestScore at 500, a claim of 500 adds no replay and 501 does.
    result.best = play.claimedScore > bestScore;
    if (result.best) {
        bestScore = play.claimedScore;
        replays["replay-" + play.playId] = play.record;
        result.replayId = "replay-" + play.playId;
    }
    ticket->second = {play.record, result};
    return result;
}

void FakePlays::UploadPlay(Upload play, Completion<UploadResult> done) {
    ++uploads;
    completions.Complete(std::move(done), Answer(play));
}

void FakePlays::DownloadReplay(const std::string& replayId, Completion<RecordResult> done) {
    ++downloads;
    RecordResult result;
    if (Failing()) {
        result.error = "the fake plays service was told to fail";
    } else if (auto found = replays.find(replayId); found == replays.end()) {
        result.notFound = true;
        result.error = "no replay " + replayId;
    } else {
        result.succeeded = true;
        result.record = found->second;
    }
    completions.Complete(std::move(done), std::move(result));
}

}  // namespace tovira::services
