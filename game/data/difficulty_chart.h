#pragma once
// One difficulty of a song: its notes sorted by time, its line events, level and line count.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/chart_note.h"
#include "game/data/line_event.h"
#include "platform/core/variant.h"

namespace qv {

// The difficulties every song of the catalogue has, easiest first; the one selected before anything
// else is (the easiest), and the one a play or a screen falls back to when the song lacks the one asked
// for.
inline constexpr std::array<std::string_view, 3> MAIN_DIFFICULTIES = {"EZ", "HD", "IN"};
inline constexpr std::string_view DEFAULT_DIFFICULTY = MAIN_DIFFICULTIES.front();
inline constexpr std::string_view FALLBACK_DIFFICULTY = "HD";

struct DifficultyChart {
    std::vector<ChartNote> notes;     // by "t", equal times by "lane"
    std::vector<LineEvent> events;    // by "t"; may be empty (a static line)
    double level = 1.0;               // at least 1
    int lines = 1;                    // judgment lines used, 1..3
    std::optional<std::string> name;  // display name, as the file gives it
    VariantDict extra;                // other members of the file's difficulty object
};

}  // namespace qv
