// One analytics `Send` as a frame pays for it: the event made and written to the durable queue in the
// data folder, in its own transaction, before the call returns.
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <filesystem>

#include "services/analytics/EventQueue.h"

namespace {

using tovira::services::AnalyticsEvent;
using tovira::services::EventQueue;

void BM_QueueOneEvent(benchmark::State& state) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tovira-queue-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    {
        auto queue = EventQueue::Open(dir);
        int i = 0;
        for (auto _ : state) {
            const AnalyticsEvent e =
                AnalyticsEvent::Make("bench", "analytics", "stage_start", {{"stage_id", i++}});
            benchmark::DoNotOptimize(queue->Append(e));
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_QueueOneEvent)->Unit(benchmark::kMicrosecond);

}  // namespace
