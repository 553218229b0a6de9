#include "services/remoteconfig/FakeRemoteConfig.h"

#include "engine/app/Application.h"

namespace tovira::services {

void FakeRemoteConfig::Reply(std::function<void()> reply) {
    if (hold)
        held_.push_back(std::move(reply));
    else
        engine::Application::Dispatch(std::move(reply));
}

void FakeRemoteConfig::Deliver() {
    for (auto& reply : held_) engine::Application::Dispatch(std::move(reply));
    held_.clear();
}

void FakeRemoteConfig::CheckDependencies(std::function<void(bool available)> done) {
    Reply([done = std::move(done), ok = available] {
        if (done) done(ok);
    });
}

void FakeRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults, Done done) {
    defaults_ = defaults;
    Reply([done = std::move(done), outcome = defaultsOutcome] {
        if (done) done(outcome);
    });
}

void FakeRemoteConfig::Fetch(Done done) {
    ++fetches;
    status_ = FetchStatus::Pending;
    Reply([this, done = std::move(done), outcome = fetchOutcome] {
        status_ = fetchStatus;
        if (outcome.Ok() && fetchStatus == FetchStatus::Success) fetched_ = remote;
        if (done) done(outcome);
    });
}

std::string FakeRemoteConfig::GetString(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

}  // namespace tovira::services
