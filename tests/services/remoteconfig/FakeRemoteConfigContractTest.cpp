/*
 * Runs the remote configuration contract against the fake; Make() hands out the one fake the
 * harness holds, and Publish() replaces its remote map as a whole.
 */
#include "services/remoteconfig/FakeRemoteConfig.h"

#include "tests/services/remoteconfig/RemoteConfigContract.h"

namespace tovira::testing {
namespace {

struct FakeRemoteConfigHarness {
    std::shared_ptr<services::FakeRemoteConfig> fake = std::make_shared<services::FakeRemoteConfig>();
    std::shared_ptr<services::RemoteConfig> Make() { return fake; }
    void Publish(const std::map<std::string, std::string>& values) { fake->remote = values; }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, RemoteConfigContract, FakeRemoteConfigHarness);

}  // namespace tovira::testing
