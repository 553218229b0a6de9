/*
 * Measures a run and writes the result as JSON. Two starting points are in use: the process start,
 * taken by a static initialiser, for the first frame's delay, and the construction of the
 * RunSummary for the wall time. Each presented frame adds its duration and its moment to the frame
 * times, from which the percentiles and maxima are drawn.
 */
#include "app/tovira/RunSummary.h"

#include <sys/resource.h>

#include <chrono>
#include <iostream>

#include "engine/storage/AtomicFile.h"

namespace tovira::app {
namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program's statics are set up, before main: the closest this process can
// see to its exec.
const Clock::time_point processStart = Clock::now();

// Frames in the first second carry the start-up (shaders compiled, textures sent).
constexpr double StartUpSeconds = 1.0;

}  // namespace

double RunSummary::SinceProcessStartMs() {
    return std::chrono::duration<double, std::milli>(Clock::now() - processStart).count();
}

RunSummary::RunSummary() : startMs_(SinceProcessStartMs()) {}

void RunSummary::FramePresented(double ms) {
    const double now = SinceProcessStartMs();
    // A negative value means no frame has been presented yet, so this is set once. Later frames
    // are placed relative to it: with the first at 400 ms, one presented at 1650 ms is filed at
    // 1.25 s, past the start-up second.
    if (firstFrameMs_ < 0.0) firstFrameMs_ = now;
    frames_.Add(ms, (now - firstFrameMs_) / 1000.0);
}

nlohmann::ordered_json RunSummary::Json(long frames, double simSeconds) const {
    nlohmann::ordered_json summary;
    summary["frames"] = frames;
    summary["simSeconds"] = simSeconds;
    summary["wallSeconds"] = (SinceProcessStartMs() - startMs_) / 1000.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB already, so it needs no conversion.
    summary["peakMemoryKiB"] = usage.ru_maxrss;
    // Without drawn frames both keys are left out, so the -1 that marks a missing first frame
    // never reaches the summary.
    if (frames_.Count() > 0) {
        summary["firstFrameMs"] = firstFrameMs_;
        summary["frameMs"] = {{"p50", frames_.Percentile(0.50)},
                              {"p95", frames_.Percentile(0.95)},
                              {"p99", frames_.Percentile(0.99)},
                              {"max", frames_.Max()},
                              {"maxAfterFirstSecond", frames_.MaxAfter(StartUpSeconds)}};
    }
    return summary;
}

bool RunSummary::Write(const nlohmann::ordered_json& summary, const std::string& path) {
    std::string error;
    if (!engine::AtomicFile::WriteWhole(path, summary.dump(2) + "\n", error)) {
        std::cerr << "tovira: the summary " << error << "\n";
        return false;
    }
    return true;
}

}  // namespace tovira::app
