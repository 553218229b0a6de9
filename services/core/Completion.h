#pragma once

#include <functional>
#include <utility>

#include "engine/app/Application.h"

namespace tovira::services {

/// A request's completion: called once, on the main thread, with the request's result.
template <class Result>
using Completion = std::function<void(Result)>;

/// Hands `done` and its `result` to the main thread; it runs at the start of the next frame
/// and never inside the call that made the request, whichever thread finishes the work. Every
/// implementation of a service completes through here, so callers see one behaviour.
template <class Result>
void CompleteOnMainThread(Completion<Result> done, Result result) {
    if (!done) return;
    engine::Application::Dispatch(
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}

}  // namespace tovira::services
