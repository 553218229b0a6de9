#include "services/remoteconfig/RemoteConfig.h"

#include <strings.h>

#include "services/core/Locator.h"
#include "services/core/NullService.h"

namespace tovira::services {
namespace {

/// Every request is faulted and every value empty: not even the defaults are kept.
class NullRemoteConfig final : public RemoteConfig {
public:
    void CheckDependencies(Completion<bool> done) override {
        notice_.Tell();
        CompleteOnMainThread(std::move(done), false);
    }
    void SetDefaults(const std::map<std::string, std::string>&, Done done) override {
        Fault(std::move(done));
    }
    void Fetch(Done done) override { Fault(std::move(done)); }
    FetchStatus LastFetchStatus() const override { return FetchStatus::Failure; }
    void Activate() override { notice_.Tell(); }
    std::string GetString(const std::string&) const override {
        notice_.Tell();
        return {};
    }
    bool GetBool(const std::string&) const override {
        notice_.Tell();
        return false;
    }

private:
    void Fault(Done done) {
        notice_.Tell();
        Outcome faulted;
        // isCompleted keeps its default of true, so callers must test Ok() or isFaulted to see the
        // failure.
        faulted.isFaulted = true;
        CompleteOnMainThread(std::move(done), faulted);
    }

    NullServiceNotice notice_{"RemoteConfig"};
};

}  // namespace

RemoteConfig& RemoteConfig::Instance() {
    return Locator<RemoteConfig>::Get([] { return std::make_shared<NullRemoteConfig>(); });
}

void RemoteConfig::Use(std::shared_ptr<RemoteConfig> service) {
    Locator<RemoteConfig>::Use(std::move(service));
}

bool RemoteConfig::ReadsTrue(const std::string& value) {
    // "TRUE" and "1" are true; "yes", "01" and " true" with its leading space are false, as
    // nothing is trimmed.
    return value == "1" || strcasecmp(value.c_str(), "true") == 0;
}

}  // namespace tovira::services
