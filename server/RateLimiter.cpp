#include "server/RateLimiter.h"

#include <algorithm>
#include <cmath>

namespace tovira::server {

namespace {

// Past this many clients the full buckets are forgotten, so that a stream of new addresses
// cannot grow the table without end; a forgotten client starts again with a full bucket.
constexpr size_t MaxTrackedClients = 100000;

}  // namespace

RateLimiter::RateLimiter(double rate, double burst) : rate_(rate), burst_(std::max(burst, 1.0)) {}

int RateLimiter::Admit(const std::string& client, Clock::time_point now, double cost) {
    if (rate_ <= 0) {
        return 0;
    }
    std::lock_guard guard(mutex_);
    if (buckets_.size() >= MaxTrackedClients) {
        ForgetIdle(now);
    }
    auto [found, inserted] = buckets_.try_emplace(client, Bucket{burst_, now});
    Bucket& bucket = found->second;
    if (!inserted) {
        double elapsed = std::chrono::duration<double>(now - bucket.updated).count();
        bucket.tokens = std::min(burst_, bucket.tokens + std::max(elapsed, 0.0) * rate_);
        bucket.updated = now;
    }
    if (bucket.tokens >= cost) {
        bucket.tokens -= cost;
        return 0;
    }
    return std::max(1, static_cast<int>(std::ceil((cost - bucket.tokens) / rate_)));
}

void RateLimiter::ForgetIdle(Clock::time_point now) {
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        double elapsed = std::chrono::duration<double>(now - it->second.updated).count();
        if (it->second.tokens + elapsed * rate_ >= burst_) {
            it = buckets_.erase(it);
        } else {
            ++it;
        }
    }
    if (buckets_.size() >= MaxTrackedClients) {
        buckets_.clear();
    }
}

}  // namespace tovira::server
