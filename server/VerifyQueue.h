#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace tovira::server {

/// Lets at most `running` verifications run at once and `waiting` more wait for their turn
/// (each for at most `timeout`); past that a verification is refused at once, so that uploads
/// never hold every thread of the server while the replays run.
class VerifyQueue {
public:
    VerifyQueue(std::size_t running, std::size_t waiting, std::chrono::milliseconds timeout);

    /// A turn to run, held until destroyed; false when the queue is full or the wait too long.
    class Turn {
    public:
        explicit Turn(VerifyQueue* queue) : queue_(queue) {}
        Turn(Turn&& other) noexcept : queue_(other.queue_) { other.queue_ = nullptr; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        Turn& operator=(Turn&&) = delete;
        ~Turn();
        explicit operator bool() const { return queue_ != nullptr; }

    private:
        VerifyQueue* queue_;
    };
    Turn Wait();

private:
    std::mutex mutex_;
    std::condition_variable free_;
    std::size_t maxRunning_, maxWaiting_;
    std::chrono::milliseconds timeout_;
    std::size_t running_ = 0, waiting_ = 0;
};

}  // namespace tovira::server
