#pragma once
// The one note order of the game: by time, and notes whose times agree within a small tolerance by
// lane. A comparator with a tolerance is not a strict weak order (a~b, b~c, a<c), which std::sort may
// not survive, so the order is built in two exact passes: sort by (time, lane), then put each run of
// times within the tolerance of the run's first time in lane order.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace qv {

// Two note times count as equal within this tolerance (relative above one second).
[[nodiscard]] inline double note_time_tolerance(double t) {
    return std::max(0.00001, 0.00001 * std::abs(t));
}

// Any record with real members `t` and `lane`. Charts mostly come in order already, and a stable sort
// leaves a range with no pair out of order as it is: such a range is only checked, never moved (a note
// is a large record).
template <class Note>
void sort_notes_by_time_and_lane(std::vector<Note>& notes) {
    const auto by_time_and_lane = [](const Note& a, const Note& b) {
        return a.t < b.t || (a.t == b.t && a.lane < b.lane);
    };
    if (!std::is_sorted(notes.begin(), notes.end(), by_time_and_lane))
        std::stable_sort(notes.begin(), notes.end(), by_time_and_lane);
    const auto by_lane = [](const Note& a, const Note& b) { return a.lane < b.lane; };
    size_t start = 0;
    while (start < notes.size()) {
        size_t end = start + 1;
        const double t0 = notes[start].t;
        while (end < notes.size() && notes[end].t - t0 < note_time_tolerance(t0)) ++end;
        const auto first = notes.begin() + static_cast<std::ptrdiff_t>(start);
        const auto last = notes.begin() + static_cast<std::ptrdiff_t>(end);
        if (end - start > 1 && !std::is_sorted(first, last, by_lane)) std::stable_sort(first, last, by_lane);
        start = end;
    }
}

}  // namespace qv
