#pragma once
#include <cstdint>
#include <functional>
#include <utility>
#include "platform/routine/Coroutine.h"

namespace wy {

class Component;

// What a suspended routine waits for.
enum class RoutineWait { None, NextFrame, Seconds, Until, EndOfFrame };

// A frame routine: a C++20 coroutine resumed by the scene's frame loop. Start it with
// Component::StartRoutine; a Routine never started is destroyed unrun.
class Routine {
public:
    struct promise_type {
        promise_type() = default;  // g++ 12 needs it declared
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        RoutineWait wait = RoutineWait::None;
        int64_t yieldFrame = 0;  // the frame it suspended in
        float seconds = 0.f;
        float elapsed = 0.f;
        std::function<bool()> until;
    };
    using Handle = std::coroutine_handle<promise_type>;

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
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_;
};

// A started routine's identity; stale handles are harmless.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

namespace detail {
void SuspendFor(Routine::promise_type& p, RoutineWait wait);
}

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendFor(h.promise(), RoutineWait::NextFrame); }
    void await_resume() const noexcept {}
};

// Waits until this much game time has passed, counted frame by frame.
struct Seconds {
    float seconds = 0.f;
    explicit Seconds(float s) : seconds(s) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const {
        h.promise().seconds = seconds;
        h.promise().elapsed = 0.f;
        detail::SuspendFor(h.promise(), RoutineWait::Seconds);
    }
    void await_resume() const noexcept {}
};

// Checked once a frame, from the next frame on.
struct Until {
    std::function<bool()> predicate;
    explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) {
        h.promise().until = std::move(predicate);
        detail::SuspendFor(h.promise(), RoutineWait::Until);
    }
    void await_resume() const noexcept {}
};

// Resumes after rendering, at the end of the current frame.
struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const { detail::SuspendFor(h.promise(), RoutineWait::EndOfFrame); }
    void await_resume() const noexcept {}
};

}  // namespace wy
