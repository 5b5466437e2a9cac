#pragma once
// One difficulty of a song: its notes sorted by time, its line events, level and line count.
#include <optional>
#include <string>
#include <vector>

#include "game/data/chart_note.h"
#include "game/data/line_event.h"
#include "platform/core/variant.h"

namespace qv {

struct DifficultyChart {
    std::vector<ChartNote> notes;     // by "t", equal times by "lane"
    std::vector<LineEvent> events;    // by "t"; may be empty (a static line)
    double level = 1.0;               // at least 1
    int lines = 1;                    // judgment lines used, 1..3
    std::optional<std::string> name;  // display name, as the file gives it
    VariantDict extra;                // other members of the file's difficulty object
};

}  // namespace qv
