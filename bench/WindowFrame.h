#pragma once
// The frame benchmarks' window, opened as the game opens its own, and the measure of a
// frame split into its phases.

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <thread>

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sys/resource.h>

#include "engine/backend/sdl/OpenGlWindow.h"
#include "engine/input/Input.h"
#include "engine/scene/FrameLoop.h"
#include "engine/time/FrameTimes.h"

namespace tovira::bench {

// The game's two ways of showing: its 540 × 960 window, and that window made full screen
// (the screen's size: 1080 × 1920 under make bench). A window opened at the full size
// straight away is a much slower path for the display server and the driver, and no
// player gets it.
struct WindowSize {
    const char* name;
    bool fullscreen;
};
inline constexpr WindowSize WindowSizes[] = {{"window", false}, {"fullscreen", true}};

/// Opens the window without vsync (the frame's own cost is measured) and lets the display
/// server size it; nothing, the benchmark skipped with the reason, when it cannot open.
inline std::unique_ptr<engine::OpenGlWindow> OpenGameWindow(benchmark::State& state, bool fullscreen) {
    engine::OpenGlWindow::Settings settings;
    settings.fullscreen = fullscreen;
    settings.vsync = false;
    std::string error;
    std::unique_ptr<engine::OpenGlWindow> gl = engine::OpenGlWindow::Open(settings, error);
    if (!gl) {
        state.SkipWithError(error.c_str());
        return nullptr;
    }
    // A full-screen window gets the screen's size in its first events, a moment later on a
    // busy machine; measured before, it would be a smaller picture.
    SDL_DisplayMode screen{};
    const bool known = SDL_GetDesktopDisplayMode(0, &screen) == 0;
    const glm::ivec2 wanted = fullscreen && known ? glm::ivec2(screen.w, screen.h) : glm::ivec2(0);
    for (int i = 0, steady = 0; i < 400 && steady < 10; ++i) {
        const glm::ivec2 before = gl->Window().DrawableSize();
        gl->Window().PumpEvents();
        gl->Window().Swap();
        const glm::ivec2 now = gl->Window().DrawableSize();
        steady = now == before && (wanted == glm::ivec2(0) || now == wanted) ? steady + 1 : 0;
        if (steady == 0) SDL_Delay(5);
    }
    return gl;
}

inline double Ms(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

// Processor time of the calling thread: the part of a call spent working, not waiting.
inline double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Processor time of every thread of this process so far (the software rasteriser's too): on a
// machine shared with other work it varies much less than the wall clock.
inline double ProcessCpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto ms = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3;
    };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

/// Times frames of the game in the window and reports them as counters: p50, p99 and the
/// longest; `step_ms` (input and the game's step), `submit_ms` (the renderer's own work
/// gathering and sending its commands), `submit_wait_ms` (what the renderer waited for the
/// driver meanwhile: a scaled world's blit waits for the world), `driver_ms` (the driver
/// finishing the picture; with software OpenGL this is the rasteriser), `swap_ms`
/// (presenting it) and `cpu_ms` (every thread's processor time).
///
/// Each frame is then held to the game's tick, as the game holds its own when the display
/// gives no vsync: frames back to back leave the driver's threads and the display server
/// warm and measure a clear and swap at a third of what the game's loop sees.
class FrameMeter {
public:
    FrameMeter() : cpuStart_(ProcessCpuMs()) {}

    /// One frame: `step` (input and the scene's step), `draw`, the swap. Its length.
    template <class Step, class Draw>
    double Frame(Step&& step, Draw&& draw, engine::SdlWindow& window) {
        const auto start = std::chrono::steady_clock::now();
        step();
        const auto stepped = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuMs();
        draw();
        const auto submitted = std::chrono::steady_clock::now();
        const double work = std::min(ThreadCpuMs() - cpu, Ms(stepped, submitted));
        glFinish();
        const auto drawn = std::chrono::steady_clock::now();
        window.Swap();
        glFinish();
        const auto end = std::chrono::steady_clock::now();
        const auto next = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(engine::FrameLoop::Tick));
        if (end < next) std::this_thread::sleep_until(next);
        phases_[0] += Ms(start, stepped);
        phases_[1] += work;
        phases_[2] += Ms(stepped, submitted) - work;
        phases_[3] += Ms(submitted, drawn);
        phases_[4] += Ms(drawn, end);
        const double ms = Ms(start, end);
        times_.Add(ms, 0.0);
        return ms;
    }

    void Report(benchmark::State& state) const {
        const auto n = static_cast<double>(std::max<std::size_t>(times_.Count(), 1));
        state.counters["cpu_ms"] = (ProcessCpuMs() - cpuStart_) / n;
        const char* names[5] = {"step_ms", "submit_ms", "submit_wait_ms", "driver_ms", "swap_ms"};
        for (int k = 0; k < 5; ++k) state.counters[names[k]] = phases_[k] / n;
        state.counters["p50_ms"] = times_.Percentile(0.50);
        state.counters["p99_ms"] = times_.Percentile(0.99);
        state.counters["max_ms"] = times_.Max();
    }

private:
    engine::FrameTimes times_;
    double phases_[5] = {0, 0, 0, 0, 0};
    double cpuStart_;
};

}  // namespace tovira::bench
