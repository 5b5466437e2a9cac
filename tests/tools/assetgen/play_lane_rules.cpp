/*
 * Puts a chart's notes through PlayChart's two lane steps and reports how many changed column in
 * each. prepare copies the list before each step, and moved_columns compares copy and result index
 * by index. The de-duplication step takes its time window from clear_time, which sets up a fresh
 * PlayLayout on each call.
 */
#include "play_lane_rules.h"

#include <cmath>

#include "game/data/lane_math.h"
#include "game/data/note_order.h"
#include "game/play/play_chart.h"
#include "game/play/play_layout.h"

namespace qv::assetgen {
namespace {

// Compares columns, not raw lanes, so a shift inside one column counts as no move.
int moved_columns(const std::vector<PlayNote>& before, const std::vector<PlayNote>& after) {
    int moved = 0;
    for (size_t i = 0; i < before.size() && i < after.size(); ++i)
        if (lane_column(before[i].lane) != lane_column(after[i].lane)) ++moved;
    return moved;
}

}  // namespace

int PlayLaneRules::column(double lane) {
    return lane_column(lane);
}

double PlayLaneRules::clear_time(const std::string& key, double speed) {
    PlayLayout layout;
    layout.set_mode(false);  // desktop
    layout.compute(1920.0, 1080.0);
    layout.apply_note_speed(key, speed);
    return layout.clear_time();
}

PlayLanes PlayLaneRules::prepare(const std::vector<ChartNote>& notes, const MelodyCurve& curve,
                                 const std::string& key) {
    // The same first step as the play model's load: the melody's lane where it has one.
    PlayLanes out;
    out.notes.reserve(notes.size());
    for (const ChartNote& c : notes) {
        PlayNote& n = out.notes.emplace_back();
        static_cast<ChartNote&>(n) = c;
        // An empty curve or a non-finite lane leaves the note on the chart's own lane.
        const double ml = curve.empty() ? NAN : curve.lane_at(c.t);
        n.lane = snap_to_lane(std::isfinite(ml) ? ml : c.lane);
    }
    sort_notes_by_time_and_lane(out.notes);
    // Copied after the sort, so reordering is not counted as movement.
    const std::vector<PlayNote> authored = out.notes;
    PlayChart::smooth_lanes(out.notes);
    out.moved_by_smoothing = moved_columns(authored, out.notes);
    const std::vector<PlayNote> smoothed = out.notes;
    PlayChart::dedupe_lanes(out.notes, clear_time(key));
    out.moved_by_dedupe = moved_columns(smoothed, out.notes);
    return out;
}

}  // namespace qv::assetgen
