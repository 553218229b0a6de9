#pragma once

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "services/analytics/EventSink.h"
#include "services/core/HeldCompletions.h"

namespace tovira::services {

/// A sink in memory, for tests: what it stored (each uuid once, in order), the batches it
/// was handed, failures on request and completions held back on request. Like the server, it
/// stores nothing of a batch it refuses.
class FakeEventSink final : public EventSink {
public:
    void Deliver(std::vector<AnalyticsEvent> batch, Completion<Result> done) override {
        ++deliveries;
        sizes.push_back(batch.size());
        if (!ready_) {
            completions.Complete(std::move(done),
                                 Result::Failed("the fake sink is not ready", Failure::NotReady));
            return;
        }
        if (failures_ > 0) {
            --failures_;
            completions.Complete(std::move(done), Result::Failed("the fake sink was told to fail"));
            return;
        }
        for (const AnalyticsEvent& e : batch) {
            auto bad = refusals_.find(e.uuid);
            if (bad == refusals_.end()) continue;
            if (bad->second.named) {
                completions.Complete(
                    std::move(done),
                    Result{false, bad->second.reason, Failure::Refused, {{e.uuid, bad->second.reason}}});
            } else {
                completions.Complete(std::move(done), Result::Failed(bad->second.reason, Failure::Whole));
            }
            return;
        }
        for (AnalyticsEvent& e : batch)
            if (uuids_.insert(e.uuid).second) stored.push_back(std::move(e));
        completions.Complete(std::move(done), Result::Stored());
    }

    void FailNext(int count = 1) { failures_ = count; }
    void SetReady(bool ready) { ready_ = ready; }
    /// A batch holding `uuid` is refused for good, naming that event (`named`) or none.
    void Refuse(const std::string& uuid, std::string reason, bool named) {
        refusals_[uuid] = {std::move(reason), named};
    }

    HeldCompletions completions;
    std::vector<AnalyticsEvent> stored;
    std::vector<size_t> sizes;  // of each batch handed over
    int deliveries = 0;

private:
    struct Refusal {
        std::string reason;
        bool named = false;
    };
    int failures_ = 0;
    bool ready_ = true;
    std::map<std::string, Refusal> refusals_;
    std::unordered_set<std::string> uuids_;
};

}  // namespace tovira::services
