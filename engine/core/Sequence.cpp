#include "engine/core/Sequence.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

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
    return std::noop_coroutine();
}

std::coroutine_handle<> Sequence::await_suspend(Handle caller) noexcept {
    auto& child = handle_.promise();
    child.task = caller.promise().task;
    child.continuation = caller;
    if (child.task) {
        child.task->current = handle_;
    }
    return handle_;
}

namespace errand_detail {

void WaitSeconds::await_suspend(Sequence::Handle h) noexcept {
    SequenceTask* t = h.promise().task;
    t->current = h;
    t->wait = WaitKind::Seconds;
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
    t->predicate_state = state;
}

}  // namespace errand_detail
