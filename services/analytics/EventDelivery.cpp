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
            d->scheduled_ = false;
            d->Pump();
        }
    });
}

void EventDelivery::Pump() {
    if (inFlight_) return;
    if (failures_ > 0 && Now() < retryAt_) {
        Schedule();  // look again next frame
        return;
    }
    std::vector<AnalyticsEvent> batch = queue_->Oldest(MaxBatch);
    if (batch.empty()) return;
    std::vector<std::string> uuids;
    uuids.reserve(batch.size());
    for (const AnalyticsEvent& e : batch) uuids.push_back(e.uuid);
    inFlight_ = true;
    sink_->Deliver(std::move(batch), [self = self_, uuids = std::move(uuids)](EventSink::Result result) {
        EventDelivery* d = *self;
        if (!d) return;
        d->inFlight_ = false;
        if (result.succeeded) {
            d->failures_ = 0;
            d->queue_->Remove(uuids);
        } else {
            ++d->failures_;
            const double wait = std::min(60.0, std::pow(2.0, d->failures_ - 1));
            d->retryAt_ = Now() + Jittered(wait);
            if (d->failures_ == 1)
                engine::Log::Warning("Analytics: events could not be delivered (" + result.error +
                                     "); they stay queued and are tried again");
        }
        if (d->queue_->Count() > 0) d->Schedule();
    });
}

bool EventDelivery::Drain(double maxSeconds) {
    const double until = Now() + maxSeconds;
    const int failuresBefore = failures_;
    Schedule();
    while (Now() < until) {
        engine::Application::RunDispatched();
        if (!inFlight_ && queue_->Count() == 0) return true;
        if (failures_ > failuresBefore) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !inFlight_ && queue_->Count() == 0;
}

}  // namespace tovira::services
