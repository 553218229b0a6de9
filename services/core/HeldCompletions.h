#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "services/core/Completion.h"

namespace tovira::services {

/// Completions that a fake keeps back while it is told to hold them, so that a test can look at
/// its caller mid-request; released, they go to the main thread in the order they arrived.
class HeldCompletions {
public:
    void SetHolding(bool hold) {
        holding_ = hold;
        if (!hold) Release();
    }
    bool IsHolding() const { return holding_; }
    std::size_t Count() const { return held_.size(); }

    template <class Result>
    void Complete(Completion<Result> done, Result result) {
        if (!holding_) {
            CompleteOnMainThread(std::move(done), std::move(result));
            return;
        }
        held_.push_back([done = std::move(done), result = std::move(result)]() mutable {
            CompleteOnMainThread(std::move(done), std::move(result));
        });
    }
    /// Sends every held completion on, and keeps holding later ones if still told to.
    void Release() {
        auto held = std::move(held_);
        held_.clear();
        for (auto& send : held) send();
    }
    /// Drops every held completion: their requests never finish, as with a lost connection.
    void Drop() { held_.clear(); }

private:
    bool holding_ = false;
    std::vector<std::function<void()>> held_;
};

}  // namespace tovira::services
