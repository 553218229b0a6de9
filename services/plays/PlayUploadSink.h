#pragma once

#include <functional>
#include <string>

#include "services/analytics/EventSink.h"
#include "services/plays/Plays.h"

namespace tovira::services {

/// The end of the durable queue of play uploads: each queued upload (an event of kind
/// `Kind`, named by its ticket's playId, with the record and the score the play showed in its
/// params) goes to the plays service, one after the other. A play the service refuses for good
/// is refused with its reason (the queue drops it and says why in the log); an outage keeps
/// the batch for a retry, which the service answers as the first time for an upload that had
/// gone through. `verified` hears every verified answer, on the main thread.
class PlayUploadSink final : public EventSink {
public:
    static constexpr const char* Kind = "play";
    using Verified = std::function<void(const std::string& playId, const Plays::UploadResult&)>;

    PlayUploadSink(std::function<Plays&()> plays, Verified verified);

    /// The queued form of an upload.
    static AnalyticsEvent Queued(const Plays::Upload& play);
    /// The upload in a queued event, or nothing with `error` saying what is wrong with it.
    static std::optional<Plays::Upload> Unqueued(const AnalyticsEvent& event, std::string& error);

    void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) override;

private:
    struct Ends {
        std::function<Plays&()> plays;
        Verified verified;
    };
    // Shared with the uploads in flight, which may answer after this sink is gone.
    std::shared_ptr<const Ends> ends_;
};

}  // namespace tovira::services
