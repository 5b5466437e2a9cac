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

// Any record with real members `t` and `lane`.
template <class Note>
void sort_notes_by_time_and_lane(std::vector<Note>& notes) {
    std::stable_sort(notes.begin(), notes.end(), [](const Note& a, const Note& b) {
        return a.t < b.t || (a.t == b.t && a.lane < b.lane);
    });
    size_t start = 0;
    while (start < notes.size()) {
        size_t end = start + 1;
        const double t0 = notes[start].t;
        while (end < notes.size() && notes[end].t - t0 < note_time_tolerance(t0)) ++end;
        if (end - start > 1)
            std::stable_sort(notes.begin() + static_cast<std::ptrdiff_t>(start),
                             notes.begin() + static_cast<std::ptrdiff_t>(end),
                             [](const Note& a, const Note& b) { return a.lane < b.lane; });
        start = end;
    }
}

}  // namespace qv
