#include "engine/routines/RoutineScheduler.h"

#include <algorithm>

#include "engine/time/Time.h"

namespace engine {
namespace {
// Game time is a sum of frame times and waits are often given as floats (0.1f is a little
// above 0.1): a wait of exactly N frames must not slip by one.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

RoutineScheduler::~RoutineScheduler() {
    for (Task& t : tasks_) t.root.destroy();
}

void RoutineScheduler::Resume(Routine::Handle h) {
    ++depth_;
    h.resume();
    --depth_;
}

RoutineHandle RoutineScheduler::Start(const void* owner, Routine routine) {
    if (!routine.IsValid()) return {};
    Routine::Handle root = routine.Release();
    const std::uint64_t id = nextId_++;
    tasks_.push_back(Task{id, owner, root});
    Resume(root);
    return RoutineHandle{id};
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    for (Task& t : tasks_)
        if (t.id == handle.id) t.stopped = true;
}

void RoutineScheduler::StopAll(const void* owner) {
    for (Task& t : tasks_)
        if (t.owner == owner) t.stopped = true;
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (const Task& t : tasks_)
        if (t.id == handle.id) return !t.stopped && !t.root.done();
    return false;
}

std::size_t RoutineScheduler::RunningCount() const {
    return static_cast<std::size_t>(std::count_if(
        tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.stopped && !t.root.done(); }));
}

bool RoutineScheduler::IsReady(const Routine::Wait& wait) {
    using Kind = Routine::Wait::Kind;
    if (Time::FrameCount() <= wait.frame) return false;
    switch (wait.kind) {
        case Kind::None:
        case Kind::NextFrame:
            return true;
        case Kind::GameTime:
            return Time::GameTime() + kTimeEpsilon >= wait.until;
        case Kind::RealTime:
            return Time::RealTime() + kTimeEpsilon >= wait.until;
        case Kind::Until:
            return !wait.condition || wait.condition();
    }
    return true;
}

void RoutineScheduler::Tick() {
    const std::size_t count = tasks_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Index each time: a resumed routine may start others and grow the vector.
        if (tasks_[i].stopped || tasks_[i].root.done()) continue;
        Routine::Handle leaf = tasks_[i].root;
        while (leaf.promise().child) leaf = leaf.promise().child;
        if (!IsReady(leaf.promise().wait)) continue;
        // The condition may have stopped this very routine.
        if (tasks_[i].stopped) continue;
        Resume(leaf);
    }
}

void RoutineScheduler::Sweep() {
    if (depth_ > 0) return;
    auto finished = [](const Task& t) { return t.stopped || t.root.done(); };
    // Collect first: destroying a frame runs destructors that may touch the scheduler.
    std::vector<Routine::Handle> dead;
    for (const Task& t : tasks_)
        if (finished(t)) dead.push_back(t.root);
    tasks_.erase(std::remove_if(tasks_.begin(), tasks_.end(), finished), tasks_.end());
    for (Routine::Handle h : dead) h.destroy();
}

}  // namespace engine
