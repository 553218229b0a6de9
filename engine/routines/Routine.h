#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace engine {

/// A timed routine: a C++20 coroutine that suspends for game time, real time, a frame or a
/// condition, and can `co_await` a child routine (which then runs to its end first).
/// Start one with `Component::StartRoutine`; the component owns it from then on.
///
///     Routine Blink() {
///         while (true) { Toggle(); co_await WaitSeconds(0.08f); }
///     }
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    /// What a suspended routine waits for.
    struct Wait {
        enum class Kind { None, NextFrame, GameTime, RealTime, Until };
        Kind kind = Kind::None;
        std::uint64_t frame = 0;  // the frame it suspended in; never resumed in the same frame
        double until = 0.0;
        std::function<bool()> condition;
    };

    struct promise_type {
        Wait wait;
        Handle parent;  // the routine awaiting this one
        Handle child;   // the routine this one awaits
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(handle_); }
    bool IsDone() const { return !handle_ || handle_.done(); }
    Handle Release() { return std::exchange(handle_, {}); }

    /// Awaiting a child routine starts it at once and resumes the parent when it ends.
    struct ChildAwaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() noexcept {}
    };
    ChildAwaiter operator co_await() & noexcept { return {handle_}; }
    ChildAwaiter operator co_await() && noexcept { return {handle_}; }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

namespace detail {
void SetWait(Routine::Handle h, Routine::Wait::Kind kind, double until, std::function<bool()> condition = {});

struct WaitAwaiter {
    Routine::Wait::Kind kind;
    double seconds = 0.0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

/// Resumes once `seconds` of game (scaled) time have passed; frozen while the time scale is 0.
inline detail::WaitAwaiter WaitSeconds(double seconds) {
    return {Routine::Wait::Kind::GameTime, seconds, {}};
}
/// Resumes once `seconds` of real time have passed, whatever the time scale.
inline detail::WaitAwaiter WaitRealSeconds(double seconds) {
    return {Routine::Wait::Kind::RealTime, seconds, {}};
}
/// Resumes in the next frame.
inline detail::WaitAwaiter NextFrame() { return {Routine::Wait::Kind::NextFrame, 0.0, {}}; }
/// Resumes in the first later frame in which `condition` holds (tested once per frame).
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {Routine::Wait::Kind::Until, 0.0, std::move(condition)};
}

/// Identifies a started routine, for `Component::StopRoutine`. Empty when nothing started.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

}  // namespace engine
