#pragma once

#include <coroutine>
#include <memory>
#include <utility>

#include "platform/engine/pending.h"

namespace engine {

// What a suspended routine waits for.
struct RoutineWait {
    enum class Kind { None, GameSeconds, RealSeconds, Frame, Operation };
    Kind kind = Kind::None;
    double seconds = 0;      // requested duration (GameSeconds, RealSeconds)
    double until = 0;        // absolute time, filled in by the scheduler
    bool armed = false;      // `until` computed
    std::shared_ptr<const PendingOperation> operation;
};

// A step-wise routine on a component, written as a C++20 coroutine:
//
//   engine::Routine MyComponent::Blink() {
//       co_await engine::waitSeconds(0.5);   // game time
//       co_await engine::waitRealSeconds(1); // real time, ignores the time scale
//       co_await engine::nextFrame();
//       co_await engine::waitFor(download);  // a PendingOperation
//   }
//
// Start it with Component::startRoutine; the engine resumes it when its wait is over.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

private:
    Handle h_;
};

// Awaitable that records the wait in the routine's promise and suspends.
struct RoutineAwait {
    RoutineWait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept { h.promise().wait = std::move(wait); }
    void await_resume() const noexcept {}
};

inline RoutineAwait waitSeconds(double gameSeconds) {
    return {RoutineWait{RoutineWait::Kind::GameSeconds, gameSeconds, 0, false, nullptr}};
}
inline RoutineAwait waitRealSeconds(double realSeconds) {
    return {RoutineWait{RoutineWait::Kind::RealSeconds, realSeconds, 0, false, nullptr}};
}
inline RoutineAwait nextFrame() { return {RoutineWait{RoutineWait::Kind::Frame, 0, 0, false, nullptr}}; }
inline RoutineAwait waitFor(std::shared_ptr<const PendingOperation> op) {
    return {RoutineWait{RoutineWait::Kind::Operation, 0, 0, false, std::move(op)}};
}

// Identifies a started routine, for stopping it.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

} // namespace engine
