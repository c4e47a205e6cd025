/*
 * Recycles coroutine frames and passes control between nested sequences and the scheduler's
 * SequenceTask. Every nested sequence shares its caller's task, and task->current names the
 * innermost coroutine to resume. The waits record their condition in that task without a null
 * check, so it must be set in the promise before a sequence reaches its first wait.
 */
#include "engine/core/Sequence.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

#include <new>
#include <vector>

namespace {

// Free frames by size class of 64 bytes, up to 4 KiB; larger frames go to the heap.
// Sequences live on the main loop, but a thread-local pool keeps any thread safe.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 64;

struct FramePool {
    std::vector<void*> free[kClasses];
    ~FramePool() {
        for (auto& list : free) {
            for (void* p : list) {
                ::operator delete(p);
            }
        }
    }
};

FramePool& frame_pool() {
    thread_local FramePool pool;
    return pool;
}

// Rounds up: 64 bytes is class 1 and 65 bytes is class 2. The largest pooled class, 63, holds 4032
// bytes.
std::size_t size_class(std::size_t size) {
    return (size + kClass - 1) / kClass;
}

}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    std::size_t c = size_class(size);
    if (c >= kClasses) {
        return ::operator new(size);
    }
    auto& list = frame_pool().free[c];
    if (!list.empty()) {
        void* p = list.back();
        list.pop_back();
        return p;
    }
    // Allocates the whole class, not just size, because the block may later serve any frame of
    // that class: a 100-byte frame gets 128 bytes.
    return ::operator new(c* kClass);
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    std::size_t c = size_class(size);
    if (c >= kClasses) {
        ::operator delete(frame);
        return;
    }
    // Must pick the same class as operator new did; the frame joins the pool of the thread that
    // destroys it.
    frame_pool().free[c].push_back(frame);
}

std::coroutine_handle<> Sequence::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    if (p.continuation) {
        // A nested sequence hands control back to its caller.
        if (p.task) {
            p.task->current = p.continuation;
        }
        return p.continuation;
    }
    if (p.task) {
        p.task->finished = true;
    }
    // With no caller to continue, control returns to whoever resumed the sequence. The frame stays
    // suspended at its end until its handle is destroyed.
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::await_suspend(Handle caller) noexcept {
    auto& child = handle_.promise();
    child.task = caller.promise().task;
    child.continuation = caller;
    if (child.task) {
        child.task->current = handle_;
    }
    // The child has not run yet, as it suspends at its start; returning its handle starts it now.
    return handle_;
}

namespace errand_detail {

void WaitSeconds::await_suspend(Sequence::Handle h) noexcept {
    SequenceTask* t = h.promise().task;
    t->current = h;
    t->wait = WaitKind::Seconds;
    // The deadline is fixed here on the scaled clock: at time 10, a wait of 0.5 ends at 10.5.
    t->wake_time = t->owner->world().time().time + double(seconds);
}

void WaitNextFrame::await_suspend(Sequence::Handle h) noexcept {
    SequenceTask* t = h.promise().task;
    t->current = h;
    t->wait = WaitKind::NextFrame;
}

void suspend_until(Sequence::Handle h, bool (*pred)(void*), void* state) noexcept {
    SequenceTask* t = h.promise().task;
    t->current = h;
    t->wait = WaitKind::Until;
    t->predicate = pred;
    // For until, state points at the predicate inside the suspended coroutine's frame, so it must
    // not be used once that frame is destroyed.
    t->predicate_state = state;
}

}  // namespace errand_detail
