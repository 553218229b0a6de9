#pragma once

#include <string>
#include <vector>

#include "services/analytics/AnalyticsEvent.h"
#include "services/core/Completion.h"

namespace tovira::services {

/// Where queued events end up. A sink may be handed the same event more than once (the queue
/// delivers at least once: a run killed between the sink's acknowledgement and the queue's
/// removal sends that batch again at the next start), so it keeps each uuid once. It
/// acknowledges a batch (`succeeded`) only when every event of it is stored for good; a
/// failure keeps the batch in the queue for a later attempt.
class EventSink {
public:
    struct Result {
        bool succeeded = false;
        std::string error;
    };

    virtual ~EventSink() = default;
    /// Stores `batch` (oldest first); completes on the main thread.
    virtual void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) = 0;
};

}  // namespace tovira::services
