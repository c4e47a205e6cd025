#pragma once
#include <coroutine>
#include <cstddef>
#include <exception>
#include <utility>

class Component;
struct SequenceTask;

// A timed sequence: a coroutine owned by a component, resumed by the main loop.
//
//   Sequence Door::Swing() {
//       co_await seconds(0.5f);
//       ...
//   }
//   start_sequence(Swing());
//
// NOTE: g++ 12 destroys the captures of a lambda temporary built inside a
// co_await expression twice. Never build a temporary lambda or object with a
// destructor inside co_await; name it first.
class [[nodiscard]] Sequence {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept;
        void await_resume() noexcept {}
    };

    struct promise_type {
        // Frames come from a pool: a sequence started every frame costs no heap allocation.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        SequenceTask* task = nullptr;
        std::coroutine_handle<> continuation;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence() { destroy(); }

    bool valid() const { return bool(handle_); }
    Handle release() { return std::exchange(handle_, {}); }

    // Awaiting a sequence runs it as a step of the caller; the caller goes on when it ends.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(Handle caller) noexcept;
    void await_resume() noexcept {}

private:
    void destroy() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

enum class WaitKind { None, Seconds, NextFrame, Until };

// One running sequence as the scheduler keeps it.
struct SequenceTask {
    Sequence::Handle root;
    Component* owner = nullptr;
    // The innermost coroutine to resume when the wait is over.
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    double wake_time = 0;
    bool (*predicate)(void*) = nullptr;
    void* predicate_state = nullptr;
    bool finished = false;
    bool cancelled = false;
    bool running = false;
};

namespace errand_detail {
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}
};
struct WaitNextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept;
    void await_resume() const noexcept {}
};
void suspend_until(Sequence::Handle h, bool (*pred)(void*), void* state) noexcept;

template <class F>
struct WaitUntil {
    F predicate;
    bool await_ready() { return predicate(); }
    void await_suspend(Sequence::Handle h) noexcept {
        suspend_until(
            h, [](void* s) -> bool { return (*static_cast<F*>(s))(); }, &predicate);
    }
    void await_resume() const noexcept {}
};
}  // namespace errand_detail

// Waits s seconds of scaled game time (a time scale of 0 holds it).
inline errand_detail::WaitSeconds seconds(float s) {
    return {s};
}
// Waits until the next frame's sequence pass.
inline errand_detail::WaitNextFrame next_frame() {
    return {};
}
// Waits until the predicate holds, tested once a frame. The predicate is kept
// in the coroutine frame, so pass a named lambda: auto ready = [&] { ... };
template <class F>
errand_detail::WaitUntil<F> until(F predicate) {
    return {std::move(predicate)};
}
