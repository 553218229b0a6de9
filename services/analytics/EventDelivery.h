#pragma once

#include <memory>
#include <string>

#include "services/analytics/AnalyticsEvent.h"
#include "services/analytics/EventQueue.h"
#include "services/analytics/EventSink.h"

namespace tovira::services {

/// Moves events from the durable queue to a sink: `Enqueue` writes the event to the queue
/// before it returns, and the oldest events go to the sink in batches of up to `MaxBatch`,
/// one batch at a time, from the main thread's dispatcher. A batch leaves the queue only when
/// the sink acknowledged it; a failed batch is tried again after 1, 2, 4 … at most 60 seconds,
/// each wait cut by a random part of up to half.
/// What a run leaves queued is delivered by the next one.
class EventDelivery {
public:
    static constexpr int MaxBatch = 50;

    EventDelivery(std::unique_ptr<EventQueue> queue, std::shared_ptr<EventSink> sink);
    ~EventDelivery();
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

    /// Queues `event` durably, then schedules a delivery. False when it could not be queued.
    bool Enqueue(const AnalyticsEvent& event);
    /// Schedules a delivery of what is queued (a run's start calls it for the runs before).
    void Schedule();
    /// Runs the dispatcher until the queue is empty or a delivery failed, for at most
    /// `maxSeconds` of wall time; the end of a run calls it. True when nothing is left.
    bool Drain(double maxSeconds = 5.0);

    int Queued() const { return queue_->Count(); }
    /// False when the queue could not be opened on disk: what is left at the end is lost.
    bool KeepsWhatIsLeft() const { return !queue_->IsInMemory(); }
    bool IsDelivering() const { return inFlight_; }
    int Failures() const { return failures_; }

private:
    void Pump();

    std::unique_ptr<EventQueue> queue_;
    std::shared_ptr<EventSink> sink_;
    // Shared with dispatched work so that work left after this object is gone does nothing.
    std::shared_ptr<EventDelivery*> self_;
    bool scheduled_ = false;
    bool inFlight_ = false;
    int failures_ = 0;
    double retryAt_ = 0.0;
};

}  // namespace tovira::services
