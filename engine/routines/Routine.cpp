/*
 * Links routines into parent and child chains and records what a suspended one waits for. Awaiting
 * a child hands control straight to it, and its end hands control back, while the scheduler
 * resumes only the innermost routine of a chain.
 */
#include "engine/routines/Routine.h"

#include <exception>
#include <string>

#include "engine/app/Log.h"
#include "engine/time/Time.h"

namespace engine {

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    Handle awaiting = h.promise().parent;
    if (awaiting) {
        // Unlinking the child makes the parent the innermost routine again; otherwise the
        // scheduler would follow a handle to a finished frame.
        awaiting.promise().child = {};
        return awaiting;  // the parent continues in this same frame; its awaiter frees this frame
    }
    // A root routine returns control to whoever resumed it and stays suspended at its end until
    // its owner destroys the frame.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    // Failures never cross the frame loop: the routine ends and the log says why.
    try {
        // Rethrowing gives the handlers below the exception's type. A waiting parent then
        // continues as if the child had ended normally.
        throw;
    } catch (const std::exception& e) {
        Log::Exception(std::string("A routine ended with an exception: ") + e.what());
    } catch (...) {
        Log::Exception("A routine ended with an unknown exception");
    }
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine() {
    // Destroying a suspended frame also destroys its locals and temporaries, including a child
    // routine held there.
    if (handle_) handle_.destroy();
}

std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    parent.promise().child = child;
    parent.promise().wait = {};
    child.promise().parent = parent;
    return child;  // start the child now
}

namespace detail {

void SetWait(Routine::Handle h, Routine::Wait::Kind kind, double until, std::function<bool()> condition) {
    Routine::Wait& w = h.promise().wait;
    w.kind = kind;
    // The scheduler requires a later frame number than this, so even a wait of zero seconds lasts
    // until the next frame.
    w.frame = Time::FrameCount();
    w.until = until;
    w.condition = std::move(condition);
}

void WaitAwaiter::await_suspend(Routine::Handle h) {
    using Kind = Routine::Wait::Kind;
    // Timed waits store a deadline: 0.5 seconds begun at 10.0 end at 10.5. Other kinds leave it at
    // 0, unread.
    double until = 0.0;
    if (kind == Kind::GameTime) until = Time::GameTime() + seconds;
    if (kind == Kind::RealTime) until = Time::RealTime() + seconds;
    SetWait(h, kind, until, std::move(condition));
}

}  // namespace detail
}  // namespace engine
