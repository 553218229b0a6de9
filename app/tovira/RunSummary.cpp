/*
 * Gathers the timing and memory figures of a run and turns them into JSON. Times are counted from
 * one clock reading made during static initialisation, and wall time from the construction of the
 * object. Each presented frame adds its duration, and at intervals a memory sample; `Json`
 * completes a copy of those samples, so asking for it leaves the collected data as it was.
 */
#include "app/tovira/RunSummary.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    // Negative means no frame yet. If the first frame comes at 800 ms, one at 2300 ms is filed
    // under 1.5 s, past the start-up second.
    if (firstFrameMs_ < 0.0) firstFrameMs_ = now;
    frames_.Add(ms, (now - firstFrameMs_) / 1000.0);
    // Counted before the test, so samples fall on frames 500, 1000 and so on.
    if (++presented_ % MemoryEvery == 0) memory_.push_back(SampleMemory(presented_));
}

RunSummary::MemorySample RunSummary::SampleMemory(long frame) {
    MemorySample sample{frame, 0, 0};
    rusage usage{};
    // Linux gives this figure in KiB already, so it needs no conversion.
    if (getrusage(RUSAGE_SELF, &usage) == 0) sample.peakKiB = usage.ru_maxrss;
    // The second figure of statm: pages resident now.
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        long size = 0, resident = 0;
        // Pages to KiB: with 4096-byte pages, 2000 resident pages make 2000 * 4 = 8000.
        if (std::fscanf(statm, "%ld %ld", &size, &resident) == 2)
            sample.residentKiB = resident * (sysconf(_SC_PAGESIZE) / 1024);
        std::fclose(statm);
    }
    // The two figures come from separate readings and can disagree slightly; this keeps the peak
    // from showing below the memory in use.
    sample.peakKiB = std::max(sample.peakKiB, sample.residentKiB);
    return sample;
}

nlohmann::ordered_json RunSummary::Json(long frames, double simSeconds) const {
    nlohmann::ordered_json summary;
    summary["frames"] = frames;
    summary["simSeconds"] = simSeconds;
    summary["wallSeconds"] = (SinceProcessStartMs() - startMs_) / 1000.0;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    summary["peakMemoryKiB"] = usage.ru_maxrss;
    // A run that draws nothing leaves these keys out instead of reporting zeros.
    if (frames_.Count() > 0) {
        summary["firstFrameMs"] = firstFrameMs_;
        summary["frameMs"] = {{"p50", frames_.Percentile(0.50)},
                              {"p95", frames_.Percentile(0.95)},
                              {"p99", frames_.Percentile(0.99)},
                              {"max", frames_.Max()},
                              {"maxAfterFirstSecond", frames_.MaxAfter(StartUpSeconds)}};
        std::vector<MemorySample> memory = memory_;
        // After 1200 frames the curve has 500, 1000 and 1200; after 1000 the last sample is
        // already there and is not doubled.
        if (memory.empty() || memory.back().frame != presented_) memory.push_back(SampleMemory(presented_));
        nlohmann::ordered_json& curve = summary["memoryKiB"] = nlohmann::ordered_json::array();
        for (const MemorySample& m : memory)
            curve.push_back({{"frame", m.frame}, {"residentKiB", m.residentKiB}, {"peakKiB", m.peakKiB}});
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
