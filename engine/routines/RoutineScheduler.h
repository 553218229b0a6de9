#pragma once

#include <cstdint>
#include <vector>

#include "engine/routines/Routine.h"

namespace engine {

/// Runs the timed routines of a scene. Each routine belongs to an owner (a component); it is
/// resumed once per frame when what it waits for has come, and stopped with its owner.
/// Stopped routines are never resumed again; their frames are freed by `Sweep`, at a point
/// where no routine is running.
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    /// Runs `routine` at once up to its first wait, then keeps it. Returns its handle.
    RoutineHandle Start(const void* owner, Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll(const void* owner);
    /// True while the routine has neither ended nor been stopped.
    bool IsRunning(RoutineHandle handle) const;
    std::size_t RunningCount() const;

    /// Resumes every routine whose wait is over (routines started during this call wait for
    /// the next one).
    void Tick();
    /// Frees the frames of ended and stopped routines.
    void Sweep();

private:
    struct Task {
        std::uint64_t id;
        const void* owner;
        Routine::Handle root;
        bool stopped = false;
    };
    static bool IsReady(const Routine::Wait& wait);
    void Resume(Routine::Handle h);

    std::vector<Task> tasks_;
    std::uint64_t nextId_ = 1;
    int depth_ = 0;  // routines currently executing (a routine may start another)
};

}  // namespace engine
