#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "engine/app/Application.h"
#include "services/core/Completion.h"

namespace tovira::testing {

/// Starts a request with a completion and runs the main thread's dispatched work until the
/// completion has come, as frames would. Fails the test when the completion comes inside the
/// call, on another thread, or not within ten seconds (a guard against a hang, not a timing).
template <class Result, class Start>
Result Await(Start start) {
    std::optional<Result> got;
    bool onMainThread = true;
    start(services::Completion<Result>([&](Result result) {
        onMainThread = engine::Application::IsMainThread();
        got = std::move(result);
    }));
    EXPECT_FALSE(got.has_value()) << "the completion ran inside the call that made the request";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!got && std::chrono::steady_clock::now() < deadline) {
        engine::Application::RunDispatched();
        if (!got) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(onMainThread) << "the completion ran off the main thread";
    if (!got) ADD_FAILURE() << "the request did not complete within ten seconds";
    return got.value_or(Result{});
}

}  // namespace tovira::testing
