/*
 * Limits concurrent work with two counters under one mutex: `Wait` takes a slot, and destroying
 * the returned `Turn` frees it and wakes one waiter.
 */
#include "server/VerifyQueue.h"

#include <algorithm>

namespace tovira::server {

VerifyQueue::VerifyQueue(std::size_t running, std::size_t waiting, std::chrono::milliseconds timeout)
    : maxRunning_(std::max<std::size_t>(running, 1)), maxWaiting_(waiting), timeout_(timeout) {}

VerifyQueue::Turn VerifyQueue::Wait() {
    std::unique_lock lock(mutex_);
    if (running_ < maxRunning_) {
        ++running_;
        return Turn(this);
    }
    if (waiting_ >= maxWaiting_) return Turn(nullptr);
    ++waiting_;
    // A newcomer may take the freed slot first; the predicate then keeps this waiter waiting for
    // its remaining time.
    const bool turn = free_.wait_for(lock, timeout_, [this] { return running_ < maxRunning_; });
    --waiting_;
    if (!turn) return Turn(nullptr);
    ++running_;
    return Turn(this);
}

VerifyQueue::Turn::~Turn() {
    if (!queue_) return;
    {
        std::lock_guard guard(queue_->mutex_);
        --queue_->running_;
    }
    queue_->free_.notify_one();
}

}  // namespace tovira::server
