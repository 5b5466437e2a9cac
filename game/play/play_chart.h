#pragma once
// The chart preparation of a play: a difficulty's notes turned into PlayNotes (lanes from the melody
// where it has one, weights and sample plans), sorted, smoothed, spread over the key columns, and
// assigned to the judgment-line slots. Lanes, slots, weights and the order never change afterwards.
#include <array>
#include <span>
#include <string>
#include <vector>

#include "game/data/difficulty_chart.h"
#include "game/data/lane_math.h"
#include "game/data/line_event.h"
#include "game/data/melody_curve.h"
#include "game/play/play_note.h"
#include "game/play/slot_list.h"

namespace qv {

class PlayChart {
  public:
    static constexpr double SAMPLE_STEP = 0.08;  // s between samples of holds and traces
    static constexpr double FIRST_NOTE_START = 99.0;
    static constexpr double FIRST_NOTE_LATE = 90.0;  // a first note after this counts down from 2 s
    static constexpr double FIRST_NOTE_FALLBACK = 2.0;
    static constexpr double SEGMENT_END = 1.0e9;  // end of the last split segment, s

    struct SamplePlan {
        int sample_n = 0;
        double weight = 1.0;
        double sample_interval = 0.0;
        double first_sample_at = 0.0;  // song time of the first sample
    };

    // Prepares the play. `difficulty` null or empty: no notes, no events. `melody` may be null or empty.
    // `lines` is the difficulty's line count; `clear_time` the column clear time of the layout.
    void load(const DifficultyChart* difficulty, const MelodyCurve* melody, int lines, double clear_time);

    [[nodiscard]] static SamplePlan sample_plan(NoteKind kind, double t, double dur);
    static void smooth_lanes(std::vector<PlayNote>& notes);
    static void dedupe_lanes(std::vector<PlayNote>& notes, double clear_time);
    [[nodiscard]] static SlotList compute_allowed_slots(std::span<const LineEvent> events, int max_slots);
    [[nodiscard]] static SlotList slots_for_split(int split, const SlotList& allowed);
    static void assign_note_slots(std::vector<PlayNote>& notes, std::span<const LineEvent> events,
                                  const SlotList& allowed);

    [[nodiscard]] std::vector<PlayNote>& notes() { return _notes; }
    [[nodiscard]] const std::vector<PlayNote>& notes() const { return _notes; }
    [[nodiscard]] const std::vector<LineEvent>& events() const { return _events; }
    [[nodiscard]] const SlotList& allowed_slots() const { return _allowed; }
    [[nodiscard]] SlotList slots_for_split(int split) const { return slots_for_split(split, _allowed); }
    [[nodiscard]] int max_slots() const { return _max_slots; }
    [[nodiscard]] double total_weight() const { return _total_weight; }
    [[nodiscard]] double first_note_time() const { return _first_note_time; }
    [[nodiscard]] double last_note_time() const { return _last_note_time; }  // latest t + dur
    [[nodiscard]] double song_duration(double duration) const;  // raised to the last note's end + 2 s
    [[nodiscard]] int melody_note_count() const { return _melody_notes; }
    [[nodiscard]] const std::array<int, LANE_COUNT>& lane_histogram() const {
        return _lane_histogram;
    }                                                       // by column
    [[nodiscard]] std::string lane_histogram_text() const;  // {"-0.8": 12, ...}, lanes in use only

  private:
    std::vector<PlayNote> _notes;
    std::vector<LineEvent> _events;
    SlotList _allowed = {{1, 0, 0}, 1};
    int _max_slots = 1;
    double _total_weight = 0.0;
    double _first_note_time = FIRST_NOTE_FALLBACK;
    double _last_note_time = 0.0;
    int _melody_notes = 0;
    std::array<int, LANE_COUNT> _lane_histogram{};
};

}  // namespace qv
