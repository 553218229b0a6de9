#pragma once

#include <map>
#include <memory>
#include <string>

#include "services/http/HttpSession.h"
#include "services/remoteconfig/RemoteConfig.h"

namespace tovira::services {

/// The remote configuration that tovira-server publishes (GET /v1/config, set by its admin
/// with `tovira-server config set`). A fetch that gets no sound answer fails and leaves the
/// values as they were.
class HttpRemoteConfig final : public RemoteConfig {
public:
    explicit HttpRemoteConfig(std::shared_ptr<HttpSession> session);

    void CheckDependencies(Completion<bool> done) override;
    void SetDefaults(const std::map<std::string, std::string>& defaults, Done done) override;
    void Fetch(Done done) override;
    FetchStatus LastFetchStatus() const override { return state_->status; }
    void Activate() override;
    std::string GetString(const std::string& key) const override;
    bool GetBool(const std::string& key) const override;

private:
    /// Written by a fetch's completion on the main thread, which may come after this is gone.
    struct State {
        std::map<std::string, std::string> fetched;
        FetchStatus status = FetchStatus::Pending;
    };

    std::shared_ptr<HttpSession> session_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::map<std::string, std::string> defaults_;
    std::map<std::string, std::string> active_;
};

}  // namespace tovira::services
