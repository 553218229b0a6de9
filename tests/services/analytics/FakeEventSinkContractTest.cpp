/*
 * Runs the shared sink contract over the fake, with one object as both sink and storage.
 */
#include "services/analytics/FakeEventSink.h"
#include "tests/services/analytics/EventSinkContract.h"

namespace tovira::testing {
namespace {

struct FakeSinkHarness {
    std::shared_ptr<services::FakeEventSink> sink = std::make_shared<services::FakeEventSink>();
    std::shared_ptr<services::EventSink> Make() { return sink; }
    // The stored events live in the sink itself, so a restart must hand back the same object to
    // keep them.
    std::shared_ptr<services::EventSink> Restart() { return sink; }
    std::vector<std::string> StoredUuids() {
        std::vector<std::string> uuids;
        for (const auto& e : sink->stored) uuids.push_back(e.uuid);
        return uuids;
    }
    void Break() { sink->FailNext(1000); }
};

}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Fake, EventSinkContract, FakeSinkHarness);

}  // namespace tovira::testing
