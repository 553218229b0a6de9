/*
 * Collects request counts and latencies in memory and renders them as Prometheus text. Record
 * updates both maps under the mutex, creating a zeroed entry the first time a key is seen, and
 * Render holds the same mutex so that a route's buckets, sum and count agree. The store error and
 * rate limit counters are atomics outside that lock.
 */
#include "server/Metrics.h"

#include <fmt/format.h>

namespace tovira::server {

void Metrics::Record(const std::string& route, int status, double seconds) {
    std::lock_guard guard(mutex_);
    ++requests_[{route, status}];
    Histogram& histogram = latency_[route];
    for (size_t i = 0; i < BucketSeconds.size(); ++i) {
        // Buckets are cumulative, as Prometheus expects, so there is no break after the first
        // match. A request of 0.03 s adds one to the six buckets from 0.05 to 2.5; one of 3 s adds
        // to none and shows only in count.
        if (seconds <= BucketSeconds[i]) {
            ++histogram.buckets[i];
        }
    }
    ++histogram.count;
    histogram.sum += seconds;
}

std::string Metrics::Render() const {
    std::lock_guard guard(mutex_);
    // Routes are the server's own patterns, never a request's path, so no label needs escaping
    // beyond what the patterns hold.
    std::string out;
    out += "# HELP tovira_http_requests_total HTTP requests answered, by route and status.\n";
    out += "# TYPE tovira_http_requests_total counter\n";
    for (const auto& [key, count] : requests_) {
        out += fmt::format("tovira_http_requests_total{{route=\"{}\",status=\"{}\"}} {}\n", key.first,
                           key.second, count);
    }
    out += "# HELP tovira_http_request_duration_seconds Time to answer a request, by route.\n";
    out += "# TYPE tovira_http_request_duration_seconds histogram\n";
    for (const auto& [route, histogram] : latency_) {
        for (size_t i = 0; i < BucketSeconds.size(); ++i) {
            out += fmt::format("tovira_http_request_duration_seconds_bucket{{route=\"{}\",le=\"{}\"}} {}\n",
                               route, BucketSeconds[i], histogram.buckets[i]);
        }
        // The +Inf bucket must equal the count, so it is written from the same number.
        out += fmt::format("tovira_http_request_duration_seconds_bucket{{route=\"{}\",le=\"+Inf\"}} {}\n",
                           route, histogram.count);
        out += fmt::format("tovira_http_request_duration_seconds_sum{{route=\"{}\"}} {}\n", route,
                           histogram.sum);
        out += fmt::format("tovira_http_request_duration_seconds_count{{route=\"{}\"}} {}\n", route,
                           histogram.count);
    }
    out += "# HELP tovira_store_errors_total Store calls that failed (the store away or failing).\n";
    out += "# TYPE tovira_store_errors_total counter\n";
    out += fmt::format("tovira_store_errors_total {}\n", StoreErrors());
    out += "# HELP tovira_rate_limited_total Requests refused by the per-client rate limit.\n";
    out += "# TYPE tovira_rate_limited_total counter\n";
    out += fmt::format("tovira_rate_limited_total {}\n", rateLimited_.load(std::memory_order_relaxed));
    return out;
}

}  // namespace tovira::server
