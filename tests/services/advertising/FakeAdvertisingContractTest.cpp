/*
 * Runs the advertising contract on the fake service, which the harness drives by hand: Wait is
 * empty, and the viewer's actions become direct calls on the fake after a cast.
 */
#include "services/advertising/FakeAdvertising.h"
#include "tests/services/advertising/AdvertisingContract.h"

namespace tovira::testing {
namespace {

struct FakeAdsHarness {
    std::shared_ptr<services::Advertising> Make() { return std::make_shared<services::FakeAdvertising>(); }
    std::shared_ptr<services::Advertising> MakeFailing() {
        auto ads = std::make_shared<services::FakeAdvertising>();
        // Far more failures than a contract test has loads, so the network never recovers within
        // one.
        ads->FailNext(1000);
        return ads;
    }
    void Wait(double) {}
    void WatchToEnd(services::Advertising& ads, services::Advertising::AdId id) {
        auto& fake = static_cast<services::FakeAdvertising&>(ads);
        // The reward goes first because the contract expects "earnedReward" before "closed".
        fake.EarnReward(id);
        fake.Close(id);
    }
    void CloseEarly(services::Advertising& ads, services::Advertising::AdId id) {
        static_cast<services::FakeAdvertising&>(ads).Close(id);
    }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, AdvertisingContract, FakeAdsHarness);

}  // namespace tovira::testing
