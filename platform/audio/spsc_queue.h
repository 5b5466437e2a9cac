#pragma once
// Single-producer single-consumer ring of trivially copyable items: the only channel between the main
// thread and the audio callback, so neither side ever locks or allocates after construction.
#include <atomic>
#include <cstddef>
#include <memory>
#include <type_traits>

namespace qv {

template <class T>
class SpscQueue {
    static_assert(std::is_trivially_copyable_v<T>, "items are copied across threads byte-wise");

  public:
    explicit SpscQueue(size_t capacity_pow2) : _mask(capacity_pow2 - 1), _items(new T[capacity_pow2]) {}

    // Producer side; false when full (the item is not queued).
    bool push(const T& item) {
        const size_t head = _head.load(std::memory_order_relaxed);
        if (head - _tail.load(std::memory_order_acquire) > _mask) return false;
        _items[head & _mask] = item;
        _head.store(head + 1, std::memory_order_release);
        return true;
    }
    // Consumer side; false when empty.
    bool pop(T& out) {
        const size_t tail = _tail.load(std::memory_order_relaxed);
        if (tail == _head.load(std::memory_order_acquire)) return false;
        out = _items[tail & _mask];
        _tail.store(tail + 1, std::memory_order_release);
        return true;
    }

  private:
    const size_t _mask;
    std::unique_ptr<T[]> _items;
    alignas(64) std::atomic<size_t> _head{0};
    alignas(64) std::atomic<size_t> _tail{0};
};

}  // namespace qv
