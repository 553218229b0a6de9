/*
 * Keeps each frame's length beside its end time in two parallel vectors that grow together in Add,
 * and works the summary figures out from them on request.
 */
#include "engine/time/FrameTimes.h"

#include <algorithm>
#include <cmath>

namespace engine {

void FrameTimes::Add(double ms, double atSeconds) {
    ms_.push_back(ms);
    at_.push_back(atSeconds);
}

double FrameTimes::Percentile(double share) const {
    if (ms_.empty()) return 0.0;
    std::vector<double> sorted = ms_;
    // With 4 frames and a share of 0.5 the rank is 2, so index 1; share 0 would give rank 0 and is
    // held at index 0.
    const double rank = std::ceil(std::clamp(share, 0.0, 1.0) * static_cast<double>(sorted.size()));
    const std::size_t at = rank < 1.0 ? 0 : static_cast<std::size_t>(rank) - 1;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
    return sorted[at];
}

double FrameTimes::Max() const { return ms_.empty() ? 0.0 : *std::max_element(ms_.begin(), ms_.end()); }

double FrameTimes::MaxAfter(double seconds) const {
    double longest = 0.0;
    for (std::size_t i = 0; i < ms_.size(); ++i)
        if (at_[i] >= seconds) longest = std::max(longest, ms_[i]);
    return longest;
}

}  // namespace engine
