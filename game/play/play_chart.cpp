/*
 * Turns a difficulty's chart notes into play notes ready for judging. Load copies each note,
 * chooses its lane from the melody or the chart and plans its samples; then passes over the whole
 * list settle lanes and slots. Those passes rely on time order, so sorting comes first. The static
 * helpers work on the lists passed to them and keep no state between calls.
 */
#include "game/play/play_chart.h"

#include <algorithm>
#include <cmath>

#include "game/data/lane_math.h"
#include "game/data/note_order.h"
#include "platform/core/format.h"

namespace qv {

PlayChart::SamplePlan PlayChart::sample_plan(NoteKind kind, double t, double dur) {
    SamplePlan p;
    // Plain double division and round half away from zero, no epsilon: 1.16 s gives 14.4999... -> 14.
    const double steps = std::round(std::max(dur, 0.0) / SAMPLE_STEP);
    // The cap comes before the cast, since converting a double too large for int is undefined.
    const int n = static_cast<int>(std::min(steps, 1.0e6));
    if (kind == NoteKind::Hold) {
        // Hold samples start one interval after the head and end at the tail. A hold of 1.16 s has
        // 14 samples about 0.083 s apart and weighs 15.
        p.sample_n = std::max(1, n);
        p.weight = 1.0 + p.sample_n;
        p.sample_interval = dur / p.sample_n;
        p.first_sample_at = t + dur / p.sample_n;
    } else if (kind == NoteKind::Trace) {
        // Trace samples include both ends, hence the division by one less than their number and
        // the minimum of two. A trace of 1.16 s has 14 samples about 0.089 s apart and weighs 14.
        p.sample_n = std::max(2, n);
        p.weight = p.sample_n;
        p.sample_interval = dur / (p.sample_n - 1);
        p.first_sample_at = t;
    }
    return p;
}

void PlayChart::load(const DifficultyChart* difficulty, const MelodyCurve* melody, int lines,
                     double clear_time) {
    _notes.clear();
    _events.clear();
    _total_weight = 0.0;
    _first_note_time = FIRST_NOTE_START;
    _last_note_time = 0.0;
    _melody_notes = 0;
    _lane_histogram = {};
    _max_slots = std::clamp(lines, 0, 3);
    const bool use_melody = melody && !melody->empty();

    if (difficulty) {
        _events = difficulty->events;
        _notes.reserve(difficulty->notes.size());
        for (const ChartNote& c : difficulty->notes) {
            PlayNote& n = _notes.emplace_back();
            static_cast<ChartNote&>(n) = c;
            // NaN stands for no melody at this time, and the note then keeps the chart's own lane.
            const double melody_lane = use_melody ? melody->lane_at(c.t) : NAN;
            if (std::isfinite(melody_lane)) ++_melody_notes;
            n.lane = snap_to_lane(std::isfinite(melody_lane) ? melody_lane : c.lane);
            if (!n.is_trace()) n.line_y = 0.0;
            const SamplePlan plan = sample_plan(n.kind, n.t, n.dur);
            n.sample_n = plan.sample_n;
            n.weight = plan.weight;
            n.sample_interval = plan.sample_interval;
            n.next_sample_at = plan.first_sample_at;
            n.last_cover_at = n.t;
            _total_weight += n.weight;
            _first_note_time = std::min(_first_note_time, n.t);
            _last_note_time = std::max(_last_note_time, n.t + n.dur);
        }
    }
    sort_notes_by_time_and_lane(_notes);
    // Smoothing may push notes into the same column, so clearing collisions follows it. The
    // histogram is counted after both, when lanes are final.
    smooth_lanes(_notes);
    dedupe_lanes(_notes, clear_time);
    _allowed = compute_allowed_slots(_events, _max_slots);
    assign_note_slots(_notes, _events, _allowed);
    for (const PlayNote& n : _notes) ++_lane_histogram[static_cast<size_t>(lane_column(n.lane))];
    if (_first_note_time > FIRST_NOTE_LATE) _first_note_time = FIRST_NOTE_FALLBACK;
}

// Limits how far the lane may move between close notes. A note 0.15 s after one at lane -0.5 that
// wants 0.75 is clamped to -0.08 and then snapped. The neighbour's lane is already smoothed, so
// the limit carries along a fast run.
void PlayChart::smooth_lanes(std::vector<PlayNote>& notes) {
    const PlayNote* prev = nullptr;
    for (PlayNote& n : notes) {
        if (n.is_trace()) continue;  // neither changed nor a neighbour
        if (prev) {
            const double dt = n.t - prev->t;
            if (dt >= 0.0 && dt <= 0.42) {
                const double step = dt <= 0.2 ? 0.42 : 0.6;
                n.lane = snap_to_lane(std::clamp(n.lane, prev->lane - step, prev->lane + step));
            }
        }
        prev = &n;
    }
}

void PlayChart::dedupe_lanes(std::vector<PlayNote>& notes, double clear_time) {
    std::array<double, LANE_COUNT> busy_until;
    // Far enough in the past for every column to start free.
    busy_until.fill(-1000.0);
    for (PlayNote& n : notes) {
        if (n.is_trace()) continue;
        // A note moves only if its own column is still busy. From column 4 the search tries 3, 5,
        // 2, 6 and so on; a distance of 8 reaches every column even from an edge.
        double wanted = snap_to_lane(n.lane);
        int column = lane_column(wanted);
        if (busy_until[static_cast<size_t>(column)] + clear_time > n.t) {
            // Nearest column first, the lower one of two at the same distance.
            int pick = -1;
            for (int d = 1; d <= 8 && pick < 0; ++d)
                for (int c : {column - d, column + d})
                    if (c >= 0 && c <= 8 && busy_until[static_cast<size_t>(c)] + clear_time <= n.t) {
                        pick = c;
                        break;
                    }
            if (pick < 0)  // every column busy: the one free soonest, the lowest on a tie
                pick = static_cast<int>(std::min_element(busy_until.begin(), busy_until.end()) -
                                        busy_until.begin());
            column = pick;
            wanted = column_lane(column);
        }
        n.lane = wanted;
        // A long note blocks its column until after its end, not just around its head.
        busy_until[static_cast<size_t>(column)] = n.t + std::max(n.dur, 0.0) + clear_time;
    }
}

// A chart without splits, or a limit of one line, keeps every note on the middle slot.
SlotList PlayChart::compute_allowed_slots(std::span<const LineEvent> events, int max_slots) {
    const bool any_split =
        std::any_of(events.begin(), events.end(), [](const LineEvent& e) { return e.split > 0; });
    SlotList out;
    if (!any_split || max_slots == 1) {
        out.push(PlayNote::SLOT_MID);
    } else {
        out.push(PlayNote::SLOT_UP);
        out.push(PlayNote::SLOT_MID);
        out.push(PlayNote::SLOT_LOW);
    }
    return out;
}

SlotList PlayChart::slots_for_split(int split, const SlotList& allowed) {
    SlotList named;
    if (split == 1) {
        named.push(PlayNote::SLOT_UP);
        named.push(PlayNote::SLOT_LOW);
    } else if (split == 2) {
        named.push(PlayNote::SLOT_UP);
        named.push(PlayNote::SLOT_MID);
        named.push(PlayNote::SLOT_LOW);
    } else {
        named.push(PlayNote::SLOT_MID);
    }
    SlotList out;
    for (int s : named)
        if (allowed.contains(s)) out.push(s);
    // The result is never empty, which assign_note_slots needs for its modulo. Split 1 with only
    // the middle slot allowed names none of the allowed slots and falls back to the middle.
    if (out.empty()) out.push(allowed.empty() ? PlayNote::SLOT_MID : allowed[0]);
    return out;
}

// Deals notes out in turn among the slots of the event in force: under split 1 they go up, low,
// up, low. Each event starts its own count. Notes and events must both be in time order, because
// seg only moves forward.
void PlayChart::assign_note_slots(std::vector<PlayNote>& notes, std::span<const LineEvent> events,
                                  const SlotList& allowed) {
    // One segment per event; segment 0's counter also counts the notes before the first event.
    std::vector<int> counters(std::max<size_t>(events.size(), 1), 0);
    SlotList before_first;
    before_first.push(PlayNote::SLOT_MID);
    size_t seg = 0;
    for (PlayNote& n : notes) {
        while (seg + 1 < events.size() && n.t >= events[seg + 1].t) ++seg;
        const bool inside = !events.empty() && n.t >= events[seg].t;
        const SlotList candidates = inside ? slots_for_split(events[seg].split, allowed) : before_first;
        // A note that names an allowed slot gets it and takes no turn, so the dealing of the
        // others is not shifted.
        if (n.line >= 0 && n.line <= 2 && allowed.contains(n.line)) {
            n.slot = n.line;
        } else {
            int& c = counters[seg];
            n.slot = candidates[c % candidates.count];
            ++c;
        }
    }
}

double PlayChart::song_duration(double duration) const {
    // Leaves at least 2 s after the end of the last note: with a duration of 101 and a last end at
    // 100 the result is 102.
    return std::max(duration, _last_note_time + 2.0);
}

std::string PlayChart::lane_histogram_text() const {
    std::string out = "{";
    for (int c = 0; c < 9; ++c) {
        const int count = _lane_histogram[static_cast<size_t>(c)];
        if (count == 0) continue;
        // A length above 1 means an entry already follows the brace. Columns without notes are
        // left out, so an empty chart gives a bare pair of braces.
        if (out.size() > 1) out += ", ";
        out += format_text("\"%0.1f\": %d", column_lane(c), count);
    }
    return out + "}";
}

}  // namespace qv
