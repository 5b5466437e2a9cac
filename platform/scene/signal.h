#pragma once
// Signal<Args...>: synchronous delivery inside emit(). A connection bound to an owner object dies with
// it, so a freed receiver is never called; one without an owner is asked for by name
// (connect_unowned). Connecting, disconnecting, emitting again and destroying the signal from inside a
// handler are all safe. One-shot and deferred connections.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/core/object.h"

namespace qv {

enum ConnectFlags : unsigned {
    CONNECT_DEFAULT = 0,
    CONNECT_ONE_SHOT = 1,  // disconnects itself before its first call
    CONNECT_DEFERRED = 2,  // runs among the deferred calls at the end of the frame
};

// Queues a call for the end of the current frame (implemented by the scene tree).
void post_deferred_call(std::function<void()> fn);

struct SignalSlotBase {
    bool dead = false;
};

// Handle of one connection; disconnect() is safe after the signal or the owner is gone.
class Connection {
  public:
    Connection() = default;
    explicit Connection(std::weak_ptr<SignalSlotBase> slot) : _slot(std::move(slot)) {}
    void disconnect() {
        if (auto s = _slot.lock()) s->dead = true;
    }
    [[nodiscard]] bool connected() const {
        auto s = _slot.lock();
        return s && !s->dead;
    }

  private:
    std::weak_ptr<SignalSlotBase> _slot;
};

template <class... Args>
class Signal {
  public:
    using Handler = std::function<void(Args...)>;

    Signal() : _state(std::make_shared<State>()) {}
    ~Signal() {
        _state->destroyed = true;
        // Waiters that can never be woken again are told so (a suspended function cancels itself).
        for (size_t i = 0; i < _state->slots.size(); ++i) {
            auto slot = _state->slots[i];
            if (!slot->dead && slot->on_source_gone) {
                slot->dead = true;
                slot->on_source_gone();
            }
        }
    }
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    // A connection that dies with `owner`: the receiver whose state the handler touches.
    Connection connect(const Object* owner, Handler fn, unsigned flags = CONNECT_DEFAULT) {
        return add(owner, std::move(fn), flags, {});
    }
    Connection connect(std::nullptr_t, Handler, unsigned = CONNECT_DEFAULT) = delete;  // connect_unowned()
    // A connection with no owner lives as long as the signal: only for handlers whose captures outlive
    // it (the signal's own holder, program-lifetime objects, a test's locals), or that are
    // disconnected by hand.
    Connection connect_unowned(Handler fn, unsigned flags = CONNECT_DEFAULT) {
        return add(nullptr, std::move(fn), flags, {});
    }
    // For awaiters: `gone` runs once if the signal is destroyed while the connection is live.
    Connection connect_waiter(Handler fn, std::function<void()> gone) {
        return add(nullptr, std::move(fn), CONNECT_ONE_SHOT, std::move(gone));
    }

    [[nodiscard]] size_t connection_count() const {
        size_t n = 0;
        for (const auto& s : _state->slots) n += s->alive() ? 1 : 0;
        return n;
    }

    void emit(const Args&... args) {
        std::shared_ptr<State> state = _state;  // keeps the slot list alive if the signal dies mid-emission
        ++state->depth;
        const size_t count = state->slots.size();  // handlers connected during emission wait for the next one
        for (size_t i = 0; i < count && !state->destroyed; ++i) {
            std::shared_ptr<Slot> slot = state->slots[i];
            if (!slot->alive()) {
                slot->dead = true;
                continue;
            }
            if (slot->flags & CONNECT_ONE_SHOT) slot->dead = true;
            if (slot->flags & CONNECT_DEFERRED) {
                std::weak_ptr<Slot> weak = slot;
                post_deferred_call([weak, args...]() {
                    auto s = weak.lock();
                    if (s && s->owner_alive()) s->fn(args...);
                });
            } else {
                slot->fn(args...);
            }
        }
        --state->depth;
        if (state->depth == 0 && !state->destroyed) compact_state(*state);
    }

  private:
    struct Slot : SignalSlotBase {
        std::weak_ptr<Object::Life> owner;
        bool has_owner = false;
        Handler fn;
        unsigned flags = 0;
        std::function<void()> on_source_gone;

        [[nodiscard]] bool owner_alive() const {
            if (!has_owner) return true;
            auto l = owner.lock();
            return l && l->alive;
        }
        [[nodiscard]] bool alive() const { return !dead && owner_alive(); }
    };
    struct State {
        std::vector<std::shared_ptr<Slot>> slots;
        int depth = 0;
        bool destroyed = false;
    };

    Connection add(const Object* owner, Handler fn, unsigned flags, std::function<void()> gone) {
        auto slot = std::make_shared<Slot>();
        if (owner) {
            slot->owner = owner->life_token();
            slot->has_owner = true;
        }
        slot->fn = std::move(fn);
        slot->flags = flags;
        slot->on_source_gone = std::move(gone);
        if (_state->depth == 0) compact_state(*_state);
        _state->slots.push_back(slot);
        return Connection(std::weak_ptr<SignalSlotBase>(slot));
    }
    static void compact_state(State& st) {
        std::erase_if(st.slots, [](const std::shared_ptr<Slot>& s) { return !s->alive(); });
    }

    std::shared_ptr<State> _state;
};

}  // namespace qv
