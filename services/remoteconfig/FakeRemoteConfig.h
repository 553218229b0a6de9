#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "services/remoteconfig/RemoteConfig.h"

namespace tovira::services {

/// A remote configuration for tests: its answers are set by the test, and with `hold` its
/// replies wait until `Deliver` (or for ever), as a slow or silent network would.
class FakeRemoteConfig final : public RemoteConfig {
public:
    bool available = true;
    Outcome defaultsOutcome;
    Outcome fetchOutcome;
    FetchStatus fetchStatus = FetchStatus::Success;
    /// What a fetch brings.
    std::map<std::string, std::string> remote;
    bool hold = false;
    int fetches = 0;

    void CheckDependencies(std::function<void(bool available)> done) override;
    void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) override;
    void Fetch(Done done) override;
    FetchStatus LastFetchStatus() const override { return status_; }
    void Activate() override { active_ = fetched_; }
    std::string GetString(const std::string& key) const override;
    bool GetBool(const std::string& key) const override { return ReadsTrue(GetString(key)); }

    /// Sends the held replies (through the dispatcher, as the real ones come).
    void Deliver();
    std::size_t Held() const { return held_.size(); }

private:
    void Reply(std::function<void()> reply);

    std::map<std::string, std::string> defaults_, fetched_, active_;
    FetchStatus status_ = FetchStatus::Pending;
    std::vector<std::function<void()>> held_;
};

}  // namespace tovira::services
