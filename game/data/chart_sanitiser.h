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
    // A chart file above this size is refused unread: the largest packaged chart is a small fraction of
    // it, and reading has to stay bounded whatever file is put in the folder.
    static constexpr size_t MAX_CHART_BYTES = size_t{8} << 20;

    // Parses and sanitises a chart text straight into the typed records; nothing (with an error
    // logged) when it holds no valid chart or is larger than MAX_CHART_BYTES.
    [[nodiscard]] static std::optional<SongChart> read(std::string_view json_text, std::string_view path);
    // The same rules over a generic value tree: for charts built in memory, and as the reference the
    // typed reader is checked against.
    [[nodiscard]] static std::optional<SongChart> sanitise(const Variant& root, std::string_view path);
    [[nodiscard]] static std::optional<SongChart> read_tree(std::string_view json_text, std::string_view path);

    [[nodiscard]] static std::optional<ChartNote> sanitise_note(const Variant& note);
    [[nodiscard]] static std::optional<LineEvent> sanitise_event(const Variant& event);
    [[nodiscard]] static double snap_lane(
        double lane);  // clamp to -1..1, nearest of the nine lanes (halves up)
    static void sort_notes(std::vector<ChartNote>& notes);
    // A resource name that stays inside the packaged resources (no absolute path, "..", or scheme).
    [[nodiscard]] static bool is_resource_name(std::string_view path);
};

}  // namespace qv
