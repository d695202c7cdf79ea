#pragma once
/// Waiting routines: C++ coroutines that wait in seconds of game time.
///
///     Routine Blink() { co_await WaitForSeconds(3); panel->SetActive(true); }
///     StartRoutine(Blink());
///
/// Waits count scaled game time, so they slow down with the time scale. A routine belongs to the
/// component that started it (see `Component::StartRoutine`).
#include "platform/core/coroutine.h"
#include <exception>
#include <utility>

namespace sinkhole {

class Routine {
public:
    struct promise_type {
        double wakeAt = 0;       ///< game time at which to resume
        bool waitsFrame = false; ///< resume on the next frame's routine pass
        std::exception_ptr fault;
        Routine get_return_object() {
            return Routine(co::coroutine_handle<promise_type>::from_promise(*this));
        }
        co::suspend_always initial_suspend() noexcept { return {}; }
        co::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { fault = std::current_exception(); }
    };
    using Handle = co::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_{};
};

namespace detail {
double CurrentGameTime(); ///< the scaled time of the world whose routines are running
}

/// Suspends the routine for `seconds` of game time.
struct WaitForSeconds {
    constexpr WaitForSeconds(double s) noexcept : seconds(s) {} // NOLINT: `WaitForSeconds(3)` reads as a call
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitsFrame = false;
        h.promise().wakeAt = detail::CurrentGameTime() + seconds;
    }
    void await_resume() const noexcept {}
};

/// Suspends the routine until the next frame.
struct WaitForNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().waitsFrame = true; }
    void await_resume() const noexcept {}
};

} // namespace sinkhole
