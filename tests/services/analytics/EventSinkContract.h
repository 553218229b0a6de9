#pragma once

// The behaviour every event sink promises. An implementation's test file defines a harness and
// instantiates the suite with it:
//
//   struct Harness {
//       std::shared_ptr<EventSink> Make();     // the sink over fresh storage
//       std::shared_ptr<EventSink> Restart();  // a new sink over the same storage
//       std::vector<std::string> StoredUuids(); // what the storage holds, in order
//       void Break();                          // from now on, deliveries cannot succeed
//   };
//
// A harness whose storage does not keep the order of the events within a batch (a server that
// lists them by arrival, then by uuid) says so with `static constexpr bool keepsOrder = false;`
// and its stored uuids are compared as a set, still each uuid once.
//   INSTANTIATE_TYPED_TEST_SUITE_P(File, EventSinkContract, FileSinkHarness);

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/app/Application.h"
#include "services/analytics/EventSink.h"
#include "tests/services/support/Await.h"

namespace tovira::testing {

inline services::AnalyticsEvent SinkEvent(const std::string& name) {
    return services::AnalyticsEvent::Make("session-1", "analytics", name, {{"stage_id", 3}});
}

template <class Harness>
class EventSinkContract : public ::testing::Test {
protected:
    using Result = services::EventSink::Result;

    EventSinkContract() {
        engine::Application::Reset();
        engine::Application::BindMainThread();
    }
    ~EventSinkContract() override { engine::Application::Reset(); }

    static Result Deliver(services::EventSink& sink, std::vector<services::AnalyticsEvent> batch) {
        return Await<Result>([&](auto done) { sink.Deliver(std::move(batch), std::move(done)); });
    }

    std::vector<std::string> Stored() {
        std::vector<std::string> uuids = harness.StoredUuids();
        if constexpr (!KeepsOrder()) std::sort(uuids.begin(), uuids.end());
        return uuids;
    }
    static std::vector<std::string> Expected(std::vector<std::string> uuids) {
        if constexpr (!KeepsOrder()) std::sort(uuids.begin(), uuids.end());
        return uuids;
    }
    static constexpr bool KeepsOrder() {
        if constexpr (requires { Harness::keepsOrder; })
            return Harness::keepsOrder;
        else
            return true;
    }

    Harness harness;
};

TYPED_TEST_SUITE_P(EventSinkContract);

TYPED_TEST_P(EventSinkContract, ABatchHandedOverAgainIsStoredOnce) {
    auto sink = this->harness.Make();
    const auto a = SinkEvent("stage_start"), b = SinkEvent("game_over"), c = SinkEvent("retire");
    ASSERT_TRUE(this->Deliver(*sink, {a, b}).succeeded);
    // The queue was killed before it removed {a, b}: they come again, with a new one.
    ASSERT_TRUE(this->Deliver(*sink, {a, b, c}).succeeded);
    EXPECT_EQ(this->Stored(), this->Expected({a.uuid, b.uuid, c.uuid}));
}

TYPED_TEST_P(EventSinkContract, WhatWasAcknowledgedIsKeptAcrossARestartAndStillRecognised) {
    auto sink = this->harness.Make();
    const auto a = SinkEvent("stage_start");
    ASSERT_TRUE(this->Deliver(*sink, {a}).succeeded);
    sink.reset();
    auto again = this->harness.Restart();
    ASSERT_TRUE(this->Deliver(*again, {a}).succeeded);
    EXPECT_EQ(this->Stored(), this->Expected({a.uuid}));
}

TYPED_TEST_P(EventSinkContract, AFailedDeliveryIsAFailureWithAReason) {
    auto sink = this->harness.Make();
    this->harness.Break();
    const auto result = this->Deliver(*sink, {SinkEvent("game_over")});
    EXPECT_FALSE(result.succeeded);
    EXPECT_FALSE(result.error.empty());
}

REGISTER_TYPED_TEST_SUITE_P(EventSinkContract, ABatchHandedOverAgainIsStoredOnce,
                            WhatWasAcknowledgedIsKeptAcrossARestartAndStillRecognised,
                            AFailedDeliveryIsAFailureWithAReason);

}  // namespace tovira::testing
