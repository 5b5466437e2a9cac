#pragma once
// Lane arithmetic shared by the data service and the play: nine lanes -0.8..0.8 in steps of 0.2, one
// key column 0..8 each. Lanes are held as k / 5, which is exact where -0.8 + k * 0.2 is not.
#include <algorithm>
#include <cmath>

namespace qv {

// The key column of a lane: (lane + 0.8) / 1.6 * 8, rounded half away from zero, clamped to 0..8.
[[nodiscard]] inline int lane_column(double lane) {
    if (!std::isfinite(lane)) return lane > 0 ? 8 : 0;
    return static_cast<int>(std::clamp(std::round((lane + 0.8) / 1.6 * 8.0), 0.0, 8.0));
}

// The lane of a key column (clamped to 0..8).
[[nodiscard]] inline double column_lane(int column) {
    return (std::clamp(column, 0, 8) - 4) / 5.0;
}

// The nearest lane step: round((lane + 0.8) / 0.2), clamped to the nine lanes. No value: the middle.
[[nodiscard]] inline double snap_to_lane(double lane) {
    if (std::isnan(lane)) return 0.0;
    if (std::isinf(lane)) return lane > 0 ? 0.8 : -0.8;
    return column_lane(static_cast<int>(std::clamp(std::round((lane + 0.8) / 0.2), 0.0, 8.0)));
}

}  // namespace qv
