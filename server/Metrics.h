#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace tovira::server {

/// What /metrics shows, in the Prometheus text format: requests by route and status, a latency
/// histogram by route, and the store's errors.
class Metrics {
public:
    static constexpr std::array<double, 12> BucketSeconds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                             0.05,   0.1,   0.25,   0.5,   1.0,  2.5};

    void Record(const std::string& route, int status, double seconds);
    void CountStoreError() { storeErrors_.fetch_add(1, std::memory_order_relaxed); }
    void CountRateLimited() { rateLimited_.fetch_add(1, std::memory_order_relaxed); }
    uint64_t StoreErrors() const { return storeErrors_.load(std::memory_order_relaxed); }

    std::string Render() const;

private:
    struct Histogram {
        std::array<uint64_t, BucketSeconds.size()> buckets{};
        uint64_t count = 0;
        double sum = 0;
    };

    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, uint64_t> requests_;
    std::map<std::string, Histogram> latency_;
    std::atomic<uint64_t> storeErrors_{0};
    std::atomic<uint64_t> rateLimited_{0};
};

}  // namespace tovira::server
