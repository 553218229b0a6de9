#pragma once

#include <string>
#include <unordered_set>
#include <vector>

#include "services/analytics/EventSink.h"
#include "services/core/HeldCompletions.h"

namespace tovira::services {

/// A sink in memory, for tests: what it stored (each uuid once, in order), the batches it
/// was handed, failures on request and completions held back on request.
class FakeEventSink final : public EventSink {
public:
    void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) override {
        ++deliveries;
        if (failures_ > 0) {
            --failures_;
            completions.Complete(std::move(done), Result{false, "the fake sink was told to fail"});
            return;
        }
        for (AnalyticsEvent& e : batch)
            if (uuids_.insert(e.uuid).second) stored.push_back(std::move(e));
        completions.Complete(std::move(done), Result{true, ""});
    }

    void FailNext(int count = 1) { failures_ = count; }

    HeldCompletions completions;
    std::vector<AnalyticsEvent> stored;
    int deliveries = 0;

private:
    int failures_ = 0;
    std::unordered_set<std::string> uuids_;
};

}  // namespace tovira::services
