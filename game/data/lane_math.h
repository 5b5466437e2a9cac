#pragma once
// The lanes and their keys, shared by the data service, the play, the field and the screens: nine lanes
// -0.8..0.8 in steps of 0.2, one key column 0..8 each. Lanes are held as k / 5, which is exact where
// -0.8 + k * 0.2 is not.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string_view>

namespace qv {

inline constexpr int LANE_COUNT = 9;
// The key cap of each column, one letter each.
inline constexpr std::array<std::string_view, LANE_COUNT> LANE_KEYS = {"A", "S", "D", "F", "G",
                                                                       "H", "J", "K", "L"};
// The key code of each column: a letter key carries its upper-case ASCII code, its cap.
inline constexpr std::array<int32_t, LANE_COUNT> LANE_KEYCODES = [] {
    std::array<int32_t, LANE_COUNT> codes{};
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = LANE_KEYS[i][0];
    return codes;
}();

// The key column of a lane: (lane + 0.8) / 1.6 * 8, rounded half away from zero, clamped to 0..8.
[[nodiscard]] inline int lane_column(double lane) {
    if (!std::isfinite(lane)) return lane > 0 ? 8 : 0;
    return static_cast<int>(std::clamp(std::round((lane + 0.8) / 1.6 * 8.0), 0.0, 8.0));
}

// The lane of a key column (clamped to 0..8).
[[nodiscard]] inline double column_lane(int column) {
    return (std::clamp(column, 0, 8) - 4) / 5.0;
}

// The key cap of a lane's column.
[[nodiscard]] inline std::string_view lane_key_label(double lane) {
    return LANE_KEYS[static_cast<size_t>(lane_column(lane))];
}

// The column of a lane key code, or -1.
[[nodiscard]] inline int key_column(int32_t code) {
    for (size_t i = 0; i < LANE_KEYCODES.size(); ++i)
        if (LANE_KEYCODES[i] == code) return static_cast<int>(i);
    return -1;
}

// The nearest lane step: round((lane + 0.8) / 0.2), clamped to the nine lanes. No value: the middle.
[[nodiscard]] inline double snap_to_lane(double lane) {
    if (std::isnan(lane)) return 0.0;
    if (std::isinf(lane)) return lane > 0 ? 0.8 : -0.8;
    return column_lane(static_cast<int>(std::clamp(std::round((lane + 0.8) / 0.2), 0.0, 8.0)));
}

}  // namespace qv
