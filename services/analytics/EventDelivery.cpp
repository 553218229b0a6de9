/*
 * Moves queued events to a sink in batches, with at most one batch in flight. `Enqueue` appends
 * and schedules; the scheduled call runs `Pump`, which sends the oldest events, and the sink's
 * answer goes to `Settle`, which removes what is finished, sets the next batch size or retry time,
 * and schedules again while events remain. An event leaves the queue only once delivered or
 * refused for good. The state has no lock, so these steps rely on running on one thread.
 */
#include "services/analytics/EventDelivery.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <thread>

#include "engine/app/Application.h"
#include "engine/app/Log.h"

namespace tovira::services {
namespace {

double Now() {
    using namespace std::chrono;
    // Steady, so that changes to the system's date neither shorten nor stretch a wait.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Between half and all of `wait`: games that lost the server at the same moment do not all
// come back at the same moment.
double Jittered(double wait) {
    static std::mt19937 random{std::random_device{}()};
    return wait * std::uniform_real_distribution<double>(0.5, 1.0)(random);
}

}  // namespace

EventDelivery::EventDelivery(std::unique_ptr<EventQueue> queue, std::shared_ptr<EventSink> sink)
    : queue_(std::move(queue)), sink_(std::move(sink)), self_(std::make_shared<EventDelivery*>(this)) {}

// Dispatched calls and sink answers may outlive this object; they share `self_` and do nothing
// once it holds null.
EventDelivery::~EventDelivery() { *self_ = nullptr; }

bool EventDelivery::Enqueue(const AnalyticsEvent& event) {
    const bool queued = queue_->Append(event);
    Schedule();
    return queued;
}

void EventDelivery::Schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    engine::Application::Dispatch([self = self_] {
        if (EventDelivery* d = *self) {
            // Cleared before `Pump`, which may need to schedule the next look itself.
            d->scheduled_ = false;
            d->Pump();
        }
    });
}

void EventDelivery::Pump() {
    if (inFlight_) return;
    if ((failures_ > 0 || waiting_) && Now() < retryAt_) {
        Schedule();  // look again next frame
        return;
    }
    std::vector<AnalyticsEvent> batch = queue_->Oldest(batchLimit_);
    // Nothing is scheduled when the queue is empty; the next `Enqueue` starts the cycle again.
    if (batch.empty()) return;
    // Set before `Deliver`, so that an answer given inside that call is not overwritten
    // afterwards.
    inFlight_ = true;
    std::vector<AnalyticsEvent> sent = batch;
    sink_->Deliver(std::move(sent), [self = self_, batch = std::move(batch)](EventSink::Result result) {
        if (EventDelivery* d = *self) d->Settle(batch, std::move(result));
    });
}

void EventDelivery::Settle(const std::vector<AnalyticsEvent>& batch, EventSink::Result result) {
    using Failure = EventSink::Failure;
    inFlight_ = false;
    // A batch of one refused whole refuses that event: nothing smaller can be sent.
    if (!result.succeeded && result.failure == Failure::Whole && batch.size() == 1) {
        result.failure = Failure::Refused;
        result.refused.push_back({batch[0].uuid, result.error});
    }
    std::vector<std::string> dropped;
    for (const EventSink::Refused& r : result.refused) {
        auto e = std::find_if(batch.begin(), batch.end(),
                              [&](const AnalyticsEvent& b) { return b.uuid == r.uuid; });
        if (e == batch.end()) continue;
        dropped.push_back(r.uuid);
        const QueueWording& w = queue_->Wording();
        engine::Log::Error(w.label + ": the " + w.one + " \"" + e->name + "\" (" + e->uuid +
                           ") was refused for good and is dropped: " + r.reason);
    }
    if (!dropped.empty() && queue_->Remove(dropped)) refused_ += static_cast<int>(dropped.size());

    if (result.succeeded) {
        failures_ = 0;
        waiting_ = false;
        batchLimit_ = std::min(MaxBatch, batchLimit_ * 2);
        std::vector<std::string> uuids;
        uuids.reserve(batch.size());
        for (const AnalyticsEvent& e : batch) uuids.push_back(e.uuid);
        queue_->Remove(uuids);
    } else if (result.failure == Failure::NotReady) {
        // The sign-in is on its way: no warning, and no back-off that would delay what follows it.
        waiting_ = true;
        ++waits_;
        retryAt_ = Now() + NotReadyWait;
    } else if (result.failure == Failure::Refused || result.failure == Failure::Whole) {
        // The receiver answered: what is left goes at once, in halves after a whole refusal.
        waiting_ = false;
        // One bad event among 8 is narrowed down by sending 4, 2, then 1; each success doubles the
        // limit again, up to `MaxBatch`.
        if (result.failure == Failure::Whole) batchLimit_ = std::max(1, static_cast<int>(batch.size()) / 2);
    } else {
        waiting_ = false;
        ++failures_;
        // Gives 1, 2, 4, 8, 16 and 32 seconds, then 60 from the seventh failure in a row, before
        // the jitter.
        const double wait = std::min(60.0, std::pow(2.0, failures_ - 1));
        retryAt_ = Now() + Jittered(wait);
        if (failures_ == 1)
            engine::Log::Warning(queue_->Wording().label + ": " + queue_->Wording().many +
                                 " could not be delivered (" + result.error +
                                 "); they stay queued and are tried again");
    }
    if (queue_->Count() > 0) Schedule();
}

bool EventDelivery::Drain(double maxSeconds) {
    const double until = Now() + maxSeconds;
    // Only failures and waits that happen during this call end it early, so the earlier counts are
    // kept for comparison.
    const int failuresBefore = failures_, waitsBefore = waits_;
    Schedule();
    while (Now() < until) {
        // Runs the queued `Pump` calls from here, as the caller is blocked in this loop. If an
        // earlier back-off is still running, `Pump` just reschedules until it ends or the time is
        // up.
        engine::Application::RunDispatched();
        if (!inFlight_ && queue_->Count() == 0) return true;
        if (failures_ > failuresBefore || waits_ > waitsBefore) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !inFlight_ && queue_->Count() == 0;
}

}  // namespace tovira::services
