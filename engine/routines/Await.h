#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include "engine/routines/Routine.h"

namespace engine {

namespace detail {
template <class Reply>
struct ReplyAwaiter {
    std::shared_ptr<std::optional<Reply>> slot;
    bool await_ready() const noexcept { return slot->has_value(); }
    void await_suspend(Routine::Handle h) {
        SetWait(h, Routine::Wait::Kind::Until, 0.0, [slot = slot] { return slot->has_value(); });
    }
    Reply await_resume() { return std::move(**slot); }
};
}  // namespace detail

/// Awaits a reply that comes through a completion callback: `send` is called at once with the
/// completion to hand to the request, and the routine resumes in the first frame after the
/// reply came, with the reply as the value of the `co_await`.
///
///     const auto reply = co_await Await<GetResult>([&](auto done) { db.Get(…, std::move(done)); });
///
/// The reply is kept apart from the routine: when the routine is stopped (its component
/// destroyed) before the reply comes, the reply is dropped and nothing it would have changed
/// is touched.
template <class Reply, class Send>
detail::ReplyAwaiter<Reply> Await(Send&& send) {
    auto slot = std::make_shared<std::optional<Reply>>();
    std::forward<Send>(send)(std::function<void(Reply)>([slot](Reply reply) { *slot = std::move(reply); }));
    return {std::move(slot)};
}

}  // namespace engine
