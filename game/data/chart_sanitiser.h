#pragma once
// Turns the JSON of a chart file into a SongChart the rest of the game reads without further checks:
// every value is type-tested, defaulted and clamped; bad notes and difficulties are dropped and counted.
#include <optional>
#include <string_view>
#include <vector>

#include "game/data/song_chart.h"
#include "platform/core/variant.h"

namespace qv {

class ChartSanitiser {
  public:
    static constexpr double MAX_CHART_SECONDS = 1800.0;  // latest note time and longest song
    static constexpr double MAX_NOTE_SECONDS = 60.0;     // longest hold or trace
    static constexpr int MAX_TRACE_POINTS = 256;
    static constexpr double MAX_TRACE_COORD = 4000.0;
    static constexpr std::string_view NOTE_TYPES[] = {"tap", "drag", "flick", "hold", "pulse", "trace"};

    // Parses and sanitises a chart text; nothing (with an error logged) when it holds no valid chart.
    [[nodiscard]] static std::optional<SongChart> read(std::string_view json_text, std::string_view path);
    // Sanitises an already parsed chart object.
    [[nodiscard]] static std::optional<SongChart> sanitise(const Variant& root, std::string_view path);

    [[nodiscard]] static std::optional<ChartNote> sanitise_note(const Variant& note);
    [[nodiscard]] static std::optional<LineEvent> sanitise_event(const Variant& event);
    [[nodiscard]] static double snap_lane(
        double lane);  // clamp to -1..1, nearest of the nine lanes (halves up)
    static void sort_notes(std::vector<ChartNote>& notes);
    // A resource name that stays inside the packaged resources (no absolute path, "..", or scheme).
    [[nodiscard]] static bool is_resource_name(std::string_view path);
};

}  // namespace qv
