#pragma once
// A short, fixed list of judgment-line slots (at most three), kept by value so that the per-frame
// line display asks for its slots without allocating.
#include <array>

namespace qv {

struct SlotList {
    std::array<int, 3> slots{};
    int count = 0;

    void push(int slot) {
        if (count < 3) slots[static_cast<size_t>(count++)] = slot;
    }
    [[nodiscard]] bool contains(int slot) const {
        for (int i = 0; i < count; ++i)
            if (slots[static_cast<size_t>(i)] == slot) return true;
        return false;
    }
    [[nodiscard]] int operator[](int i) const { return slots[static_cast<size_t>(i)]; }
    [[nodiscard]] bool empty() const { return count == 0; }
    [[nodiscard]] const int* begin() const { return slots.data(); }
    [[nodiscard]] const int* end() const { return slots.data() + count; }
    bool operator==(const SlotList& o) const {
        if (count != o.count) return false;
        for (int i = 0; i < count; ++i)
            if ((*this)[i] != o[i]) return false;
        return true;
    }
};

}  // namespace qv
