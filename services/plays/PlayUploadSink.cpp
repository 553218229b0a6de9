/*
 * Turns play uploads into queue events and back, and sends a batch of them to the plays service in
 * order. Queued and Unqueued must agree on the param names and on the playId being the event's
 * name. Deliver keeps its progress in a shared Sending, which each settled upload moves on by one;
 * refusals gather there until the batch ends with a single result.
 */
#include "services/plays/PlayUploadSink.h"

#include <memory>

#include "engine/app/Log.h"

namespace tovira::services {
namespace {

// The uploads of one batch, sent one after the other from the main thread.
struct Sending {
    std::vector<AnalyticsEvent> batch;
    std::size_t next = 0;
    // Starts as stored and only collects refusals, unless an outage replaces it.
    EventSink::Result result = EventSink::Result::Stored();
    Completion<EventSink::Result> done;
};

}  // namespace

PlayUploadSink::PlayUploadSink(std::function<Plays&()> plays, Verified verified)
    : ends_(std::make_shared<const Ends>(Ends{std::move(plays), std::move(verified)})) {}

AnalyticsEvent PlayUploadSink::Queued(const Plays::Upload& play) {
    return AnalyticsEvent::Make(
        "", Kind, play.playId,
        {{"record", play.record}, {"score", play.claimedScore}, {"boss", play.claimedBoss}});
}

std::optional<Plays::Upload> PlayUploadSink::Unqueued(const AnalyticsEvent& event, std::string& error) {
    const nlohmann::json& p = event.params;
    // Looked up before the checks, but read only after the comparison with end().
    const auto record = p.find("record"), score = p.find("score"), boss = p.find("boss");
    if (event.kind != Kind) {
        error = "it is no play upload";
    } else if (!Plays::CheckId(event.name).empty()) {
        error = "its ticket is " + Plays::CheckId(event.name);
    } else if (record == p.end() || !record->is_string() || record->get_ref<const std::string&>().empty() ||
               record->get_ref<const std::string&>().size() > Plays::MaxRecordBytes) {
        error = "it holds no record of 1 byte to 256 KB";
    } else if (score == p.end() || !score->is_number_integer() || score->get<std::int64_t>() < 0 ||
               score->get<std::int64_t>() > 2147483647 || boss == p.end() || !boss->is_number_integer() ||
               boss->get<std::int64_t>() < 0 || boss->get<std::int64_t>() > 2147483647) {
        error = "its score or boss is not a count";
    } else {
        // Both counts were checked to lie in 0 to 2147483647, so they fit an int.
        return Plays::Upload{event.name, record->get<std::string>(),
                             static_cast<int>(score->get<std::int64_t>()),
                             static_cast<int>(boss->get<std::int64_t>())};
    }
    return std::nullopt;
}

void PlayUploadSink::Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) {
    auto sending = std::make_shared<Sending>();
    sending->batch = std::move(batch);
    sending->done = std::move(done);
    // Each answer arrives on the main thread and sends the next upload; the last one (or an
    // outage, which keeps the rest for a retry) ends the batch.
    auto step = std::make_shared<std::function<void()>>();
    *step = [ends = ends_, sending, weakStep = std::weak_ptr<std::function<void()>>(step)]() {
        // Goes round again only for an event that cannot be read; a readable one is sent and the
        // loop left until its answer. An empty batch falls through to its result at once.
        while (sending->next < sending->batch.size()) {
            const AnalyticsEvent& event = sending->batch[sending->next];
            std::string error;
            std::optional<Plays::Upload> play = Unqueued(event, error);
            if (!play) {
                sending->result.refused.push_back({event.uuid, "the queued upload cannot be read: " + error});
                ++sending->next;
                continue;
            }
            // The service is asked for anew at each upload. The step knows itself only by a weak
            // pointer, as a strong one would form a cycle and never be freed; the pending answer
            // holds the strong one that keeps it alive.
            ends->plays().UploadPlay(
                std::move(*play), [ends, sending, self = weakStep.lock(), playId = event.name,
                                   uuid = event.uuid](Plays::UploadResult answer) {
                    if (answer.succeeded) {
                        engine::Log::Info("Plays: play " + playId + " verified at " +
                                          std::to_string(answer.score) +
                                          (answer.best ? ", the player's best" : ""));
                        if (ends->verified) ends->verified(playId, answer);
                    } else if (answer.refused) {
                        sending->result.refused.push_back({uuid, answer.reason + ": " + answer.error});
                    } else {
                        // Failed makes a new result, so the refusals so far are taken out and put
                        // back. With three plays, the first refused and the second met by an
                        // outage, the result asks for a retry and still names the first; the third
                        // is not sent.
                        auto refused = std::move(sending->result.refused);
                        sending->result = Result::Failed(answer.error, Failure::Retry);
                        sending->result.refused = std::move(refused);
                        CompleteOnMainThread(std::move(sending->done), std::move(sending->result));
                        return;
                    }
                    // Reached after a success or a refusal, as both settle the upload.
                    ++sending->next;
                    if (self) (*self)();
                });
            return;
        }
        CompleteOnMainThread(std::move(sending->done), std::move(sending->result));
    };
    (*step)();
}

}  // namespace tovira::services
