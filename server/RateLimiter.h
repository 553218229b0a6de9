#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tovira::server {

/// Per-client token buckets: each client may make `rate` requests a second on average and
/// `burst` at once. A rate of 0 lets everything through.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(double rate, double burst);

    /// 0 when the request may go on, otherwise the whole seconds to wait before the next one.
    /// `cost` is what the request takes from the bucket (1 a request; a batch's events).
    int Admit(const std::string& client, Clock::time_point now = Clock::now(), double cost = 1);

private:
    struct Bucket {
        double tokens;
        Clock::time_point updated;
    };

    void ForgetIdle(Clock::time_point now);

    double rate_;
    double burst_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace tovira::server
