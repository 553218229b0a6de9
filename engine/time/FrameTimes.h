#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// The lengths of a run's frames, for its summary: percentiles by nearest rank (the smallest
/// time that at least that share of the frames took no longer than) and the longest.
class FrameTimes {
public:
    /// Adds one frame that took `ms` milliseconds, ending `atSeconds` after the run began.
    void Add(double ms, double atSeconds);

    std::size_t Count() const { return ms_.size(); }
    /// The `share` (0…1) percentile; 0 with no frames.
    double Percentile(double share) const;
    double Max() const;
    /// The longest of the frames that ended `seconds` or more after the run began; 0 when none.
    double MaxAfter(double seconds) const;

private:
    std::vector<double> ms_;
    std::vector<double> at_;
};

}  // namespace engine
