#pragma once
// Suspended functions: C++20 coroutines started by a node (`node->start(fn())`) and cancelled when that
// node is freed. They resume on the next frame, after a time, on a signal, or when another Task ends:
//   co_await next_frame();  co_await seconds(0.4);  co_await button->pressed;  co_await sub_task();
// A function awaiting a signal whose emitter is destroyed never resumes; it is destroyed at the end of
// the frame, so nothing leaks.
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

#include "platform/scene/signal.h"

namespace qv {

class Node;
class SceneTree;

// Asks the tree to destroy the finished or cancelled frames of `owner` at the end of the frame.
void schedule_task_sweep_for(Node* owner);

struct TaskControl {
    std::coroutine_handle<> handle;
    Node* owner = nullptr;
    bool done = false;
    bool cancelled = false;
    std::coroutine_handle<> continuation;  // the awaiting parent, if any
    std::weak_ptr<TaskControl> parent;

    [[nodiscard]] bool can_resume() const { return handle && !done && !cancelled && owner; }
    void cancel();  // this task and every task awaiting it: destroyed at the end of the frame
};

class [[nodiscard]] Task {
  public:
    struct promise_type {
        std::shared_ptr<TaskControl> control = std::make_shared<TaskControl>();

        Task get_return_object() {
            control->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            return Task(control);
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto& c = *h.promise().control;
                c.done = true;
                schedule_task_sweep_for(c.owner);
                if (c.continuation) {
                    auto parent = c.parent.lock();
                    if (parent && parent->can_resume()) return std::exchange(c.continuation, {});
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Task() = default;
    Task(Task&& o) noexcept : _control(std::move(o._control)), _owned(std::exchange(o._owned, false)) {}
    Task& operator=(Task&& o) noexcept;
    ~Task();

    // Awaiting a Task runs it under the awaiting function's owner and resumes when it ends.
    bool await_ready() const noexcept { return !_control || _control->done; }
    void await_suspend(std::coroutine_handle<promise_type> awaiting);
    void await_resume() const noexcept {}

    [[nodiscard]] std::shared_ptr<TaskControl> release();  // hands the frame to an owner

  private:
    explicit Task(std::shared_ptr<TaskControl> c) : _control(std::move(c)), _owned(true) {}
    std::shared_ptr<TaskControl> _control;
    bool _owned = false;
};

// Resumes `h` if its task can still run (owner alive, not cancelled).
void resume_task(const std::weak_ptr<TaskControl>& control, std::coroutine_handle<> h);

// co_await next_frame(): resumes in the next frame's process step.
struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};
[[nodiscard]] inline NextFrameAwaiter next_frame() {
    return {};
}

// co_await seconds(t): resumes once t seconds of the tree's time have passed.
struct SecondsAwaiter {
    double seconds = 0.0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h);
    void await_resume() const noexcept {}
};
[[nodiscard]] inline SecondsAwaiter seconds(double t) {
    return {t};
}

// co_await some_signal: resumes on its next emission with its arguments (void, one value or a tuple).
template <class... Args>
struct SignalAwaiter {
    Signal<Args...>* signal;
    std::optional<std::tuple<Args...>> result;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Task::promise_type> h) {
        std::weak_ptr<TaskControl> ctl = h.promise().control;
        signal->connect_waiter(
            [this, ctl, h](Args... args) {
                auto c = ctl.lock();
                if (!c || !c->can_resume()) return;
                result.emplace(args...);
                h.resume();
            },
            [ctl]() {
                if (auto c = ctl.lock()) c->cancel();
            });
    }
    auto await_resume() {
        if constexpr (sizeof...(Args) == 0) {
            return;
        } else if constexpr (sizeof...(Args) == 1) {
            return std::get<0>(std::move(*result));
        } else {
            return std::move(*result);
        }
    }
};

template <class... Args>
SignalAwaiter<Args...> operator co_await(Signal<Args...>& s) {
    return SignalAwaiter<Args...>{&s, std::nullopt};
}

}  // namespace qv
