/*
 * Hands coroutine frames over to the node that runs them, parks them until a frame or timer wakes
 * them, and cancels them. The shared TaskControl carries the state. Cancelling only sets a flag
 * and asks for a sweep, so a frame is not destroyed inside its own call.
 */
#include "platform/scene/task.h"

#include "platform/scene/node.h"
#include "platform/scene/scene_tree.h"

namespace qv {

void schedule_task_sweep_for(Node* owner) {
    if (auto* tree = SceneTree::current()) tree->schedule_task_sweep(owner);
}

void TaskControl::cancel() {
    if (cancelled) return;
    cancelled = true;
    // The parent's continuation will not come, so cancellation climbs: if A awaits B, cancelling B
    // also cancels A.
    if (auto p = parent.lock()) p->cancel();
    schedule_task_sweep_for(owner);
}

Task& Task::operator=(Task&& o) noexcept {
    if (this != &o) {
        this->~Task();
        _control = std::move(o._control);
        _owned = std::exchange(o._owned, false);
    }
    return *this;
}

Task::~Task() {
    // A Task never handed to an owner still owns its (never started) frame.
    if (_owned && _control && _control->handle) {
        _control->handle.destroy();
        // Destroying the frame drops the promise's reference to the control; this Task's own
        // reference keeps it alive for this write.
        _control->handle = {};
    }
}

std::shared_ptr<TaskControl> Task::release() {
    _owned = false;
    return std::move(_control);
}

void Task::await_suspend(std::coroutine_handle<promise_type> awaiting) {
    auto& parent = awaiting.promise().control;
    // Both links must be set before the move below empties _control; the child's final suspend
    // reads them to resume the parent.
    _control->continuation = awaiting;
    _control->parent = parent;
    Node* owner = parent->owner;
    if (owner) {
        owner->start(std::move(*this));
    } else {
        parent->cancel();
    }
}

void resume_task(const std::weak_ptr<TaskControl>& control, std::coroutine_handle<> h) {
    auto c = control.lock();
    // The control is checked first because `h` may dangle once the task is gone.
    if (c && c->can_resume()) h.resume();
}

void NextFrameAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    SceneTree* tree = SceneTree::current();
    if (!tree) {
        h.promise().control->cancel();
        return;
    }
    tree->add_frame_waiter(h.promise().control, h);
}

void SecondsAwaiter::await_suspend(std::coroutine_handle<Task::promise_type> h) {
    SceneTree* tree = SceneTree::current();
    if (!tree) {
        h.promise().control->cancel();
        return;
    }
    std::weak_ptr<TaskControl> ctl = h.promise().control;
    tree->create_timer(seconds)->timeout.connect_waiter([ctl, h]() { resume_task(ctl, h); },
                                                        [ctl]() {
                                                            if (auto c = ctl.lock()) c->cancel();
                                                        });
}

}  // namespace qv
