/*
 * Lets code hold a pointer to an object without owning it. Each Object owns a shared Life flag
 * that its destructor clears; a WeakRef keeps the raw pointer beside a weak token and consults the
 * token before giving the pointer out.
 */
#pragma once
// Base of every engine object that others may refer to weakly (nodes, tweens, timers).
#include <atomic>
#include <cstdint>
#include <memory>

namespace qv {

class Object {
  public:
    Object() : _life(std::make_shared<Life>()) { live_counter().fetch_add(1, std::memory_order_relaxed); }
    virtual ~Object() {
        // A token locked at this moment keeps Life itself in memory, so an expired weak_ptr alone
        // would not show that the object has gone.
        _life->alive = false;
        live_counter().fetch_sub(1, std::memory_order_relaxed);
    }
    [[nodiscard]] static int64_t live_count() { return live_counter().load(std::memory_order_relaxed); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    struct Life {
        bool alive = true;
    };
    [[nodiscard]] std::weak_ptr<Life> life_token() const { return _life; }

  private:
    static std::atomic<int64_t>& live_counter() {
        static std::atomic<int64_t> count{0};
        return count;
    }
    std::shared_ptr<Life> _life;
};

// A handle that answers "is it still valid" after any wait; never dangles.
template <class T>
class WeakRef {
  public:
    WeakRef() = default;
    WeakRef(T* object) : _ptr(object), _life(object ? object->life_token() : std::weak_ptr<Object::Life>{}) {}

    [[nodiscard]] bool valid() const {
        auto l = _life.lock();
        return l && l->alive;
    }
    [[nodiscard]] T* get() const { return valid() ? _ptr : nullptr; }
    // Yields null once the object has gone, so test the handle before using it.
    T* operator->() const { return get(); }
    explicit operator bool() const { return valid(); }
    void reset() { *this = WeakRef(); }
    // A handle whose object has gone compares equal to nullptr.
    [[nodiscard]] bool operator==(const T* other) const { return get() == other; }

  private:
    T* _ptr = nullptr;
    std::weak_ptr<Object::Life> _life;
};

}  // namespace qv
