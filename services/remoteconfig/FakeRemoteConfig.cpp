/*
 * Answers configuration requests from values set beforehand, passing every reply through
 * completions so that it can be held back. Fetched values become readable only after the reply has
 * arrived and Activate has been called.
 */
#include "services/remoteconfig/FakeRemoteConfig.h"

namespace tovira::services {

void FakeRemoteConfig::CheckDependencies(Completion<bool> done) {
    completions.Complete(std::move(done), available);
}

void FakeRemoteConfig::SetDefaults(const std::map<std::string, std::string>& defaults, Done done) {
    defaults_ = defaults;
    completions.Complete(std::move(done), defaultsOutcome);
}

void FakeRemoteConfig::Fetch(Done done) {
    ++fetches;
    status_ = FetchStatus::Pending;
    // The values and the status arrive with the reply.
    const Outcome outcome = fetchOutcome;
    // The outcome is fixed when Fetch is called, but fetchStatus and remote are read when the
    // reply arrives, so changes made while it is held still count. The callback uses this object,
    // which must outlive it.
    Completion<Outcome> arrive = [this, done = std::move(done)](Outcome o) {
        status_ = fetchStatus;
        if (o.Ok() && fetchStatus == FetchStatus::Success) fetched_ = remote;
        if (done) done(o);
    };
    completions.Complete(std::move(arrive), outcome);
}

std::string FakeRemoteConfig::GetString(const std::string& key) const {
    if (auto it = active_.find(key); it != active_.end()) return it->second;
    if (auto it = defaults_.find(key); it != defaults_.end()) return it->second;
    return "";
}

}  // namespace tovira::services
