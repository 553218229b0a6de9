#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/time/FrameTimes.h"

namespace tovira::app {

/// What a run reports in its summary beside the play's own figures: its frames, the clock,
/// the peak memory and, for runs that draw, how long the frames took to present and how long
/// the first one took from the start of the process.
class RunSummary {
public:
    RunSummary();

    /// A frame was presented (swapped, or finished off screen) after `ms` of work.
    void FramePresented(double ms);

    /// frames, simSeconds, wallSeconds, peakMemoryKiB, and for drawn frames firstFrameMs,
    /// frameMs (p50, p95, p99, max, and maxAfterFirstSecond, the longest once start-up is over)
    /// and memoryKiB, the memory in use and the peak so far every `MemoryEvery` frames (and at
    /// the last), to tell a leak from a heavier moment.
    static constexpr long MemoryEvery = 500;
    nlohmann::ordered_json Json(long frames, double simSeconds) const;

    /// Writes the summary; false with a message on the standard error.
    static bool Write(const nlohmann::ordered_json& summary, const std::string& path);

    /// Milliseconds since the process started (its first static initialiser).
    static double SinceProcessStartMs();

private:
    double startMs_;
    double firstFrameMs_ = -1.0;
    engine::FrameTimes frames_;
    struct MemorySample {
        long frame;
        long residentKiB, peakKiB;
    };
    static MemorySample SampleMemory(long frame);
    std::vector<MemorySample> memory_;
    long presented_ = 0;
};

}  // namespace tovira::app
