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
/// each wait cut by a random part of up to half. An event the sink refuses for good leaves the
/// queue with one error naming it, and the rest go on at once; a batch refused whole is sent
/// in halves, down to single events, so no event blocks those after it. A sink not ready yet
/// (no sign-in) is asked again every `NotReadyWait` seconds, without a warning.
/// What a run leaves queued is delivered by the next one.
class EventDelivery {
public:
    static constexpr int MaxBatch = 50;
    static constexpr double NotReadyWait = 1.0;

    EventDelivery(std::unique_ptr<EventQueue> queue, std::shared_ptr<EventSink> sink);
    ~EventDelivery();
    EventDelivery(const EventDelivery&) = delete;
    EventDelivery& operator=(const EventDelivery&) = delete;

    /// Queues `event` durably, then schedules a delivery. False when it could not be queued.
    bool Enqueue(const AnalyticsEvent& event);
    /// Schedules a delivery of what is queued (a run's start calls it for the runs before).
    void Schedule();
    /// Runs the dispatcher until the queue is empty, a delivery failed or the sink is not ready, for at most
    /// `maxSeconds` of wall time; the end of a run calls it. True when nothing is left.
    bool Drain(double maxSeconds = 5.0);

    int Queued() const { return queue_->Count(); }
    /// False when the queue could not be opened on disk: what is left at the end is lost.
    bool KeepsWhatIsLeft() const { return !queue_->IsInMemory(); }
    bool IsDelivering() const { return inFlight_; }
    int Failures() const { return failures_; }
    /// The sink said it cannot deliver yet; cleared by its next answer.
    bool IsWaitingForTheSink() const { return waiting_; }
    /// Events dropped in this run because the sink refused them for good.
    int Refused() const { return refused_; }

private:
    void Pump();
    void Settle(const std::vector<AnalyticsEvent>& batch, EventSink::Result result);

    std::unique_ptr<EventQueue> queue_;
    std::shared_ptr<EventSink> sink_;
    // Shared with dispatched work so that work left after this object is gone does nothing.
    std::shared_ptr<EventDelivery*> self_;
    bool scheduled_ = false;
    bool inFlight_ = false;
    int failures_ = 0;
    int refused_ = 0;
    int waits_ = 0;
    bool waiting_ = false;
    int batchLimit_ = MaxBatch;  // halved while batches are refused whole
    double retryAt_ = 0.0;
};

}  // namespace tovira::services
