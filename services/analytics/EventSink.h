#pragma once

#include <string>
#include <vector>

#include "services/analytics/AnalyticsEvent.h"
#include "services/core/Completion.h"

namespace tovira::services {

/// Where queued events end up. A sink may be handed the same event more than once (the queue
/// delivers at least once: a run killed between the sink's acknowledgement and the queue's
/// removal sends that batch again at the next start), so it keeps each uuid once. It
/// acknowledges a batch (`succeeded`) only when every event of it is stored for good, apart
/// from those it lists in `refused`; a failure keeps the rest of the batch in the queue for a
/// later attempt, and says what kind of attempt can succeed.
class EventSink {
public:
    /// An event that no later attempt can store (the receiver refused it for good).
    struct Refused {
        std::string uuid;
        std::string reason;
    };

    enum class Failure {
        /// Worth trying again after a wait: no answer, a server error, too many requests.
        Retry,
        /// The sink cannot deliver yet (no sign-in): a quiet wait, not a fault.
        NotReady,
        /// Only the events in `refused` were at fault; the others may go at once.
        Refused,
        /// The batch was refused whole, naming no event: smaller batches may pass.
        Whole,
    };

    struct Result {
        bool succeeded = false;
        std::string error;
        Failure failure = Failure::Retry;  // when it did not succeed
        std::vector<Refused> refused;      // dropped from the queue whether it succeeded or not

        static Result Stored() { return {true, "", Failure::Retry, {}}; }
        static Result Failed(std::string why, Failure failure = Failure::Retry) {
            return {false, std::move(why), failure, {}};
        }
    };

    virtual ~EventSink() = default;
    /// Stores `batch` (oldest first); completes on the main thread.
    virtual void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) = 0;
};

}  // namespace tovira::services
