#pragma once

#include <map>
#include <string>

#include "services/core/HeldCompletions.h"
#include "services/remoteconfig/RemoteConfig.h"

namespace tovira::services {

/// A remote configuration for tests: its answers are set by the test, and
/// `completions.SetHolding(true)` keeps its replies back (a slow network; `Drop()` for one
/// that never answers).
class FakeRemoteConfig final : public RemoteConfig {
public:
    bool available = true;
    Outcome defaultsOutcome;
    Outcome fetchOutcome;
    /// The state a fetch leaves behind when it completes.
    FetchStatus fetchStatus = FetchStatus::Success;
    /// What a fetch brings.
    std::map<std::string, std::string> remote;
    HeldCompletions completions;
    int fetches = 0;

    void CheckDependencies(Completion<bool> done) override;
    void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) override;
    void Fetch(Done done) override;
    FetchStatus LastFetchStatus() const override { return status_; }
    void Activate() override { active_ = fetched_; }
    std::string GetString(const std::string& key) const override;
    bool GetBool(const std::string& key) const override { return ReadsTrue(GetString(key)); }

private:
    std::map<std::string, std::string> defaults_, fetched_, active_;
    FetchStatus status_ = FetchStatus::Pending;
};

}  // namespace tovira::services
