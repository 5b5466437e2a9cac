/*
 * Checks how PlayChart turns the notes of a difficulty into playable ones: sorted, given a lane
 * and a slot, and weighted for scoring. Some tests go through load(), which runs the whole
 * preparation, and read the resulting notes; others call the static steps for sampling, lane
 * smoothing, de-duplication and slot choice on their own. Lanes run from -0.8 to 0.8 in nine
 * columns 0.2 apart. Tables of cases give the expected lanes or slots in the order of the sorted
 * notes.
 */
#include "game/play/play_chart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/play/play_layout.h"

namespace qv {
namespace {

// An unknown type text becomes a tap. A line of -1 means that the chart names no line, which
// leaves the slot to the assignment.
ChartNote note(const char* type, double t, double lane, double dur = 0.0, int line = -1) {
    ChartNote n;
    n.kind = note_kind_from_text(type).value_or(NoteKind::Tap);
    n.t = t;
    n.lane = lane;
    n.dur = dur;
    n.line = line;
    return n;
}

LineEvent split_event(double t, int split) {
    LineEvent e;
    e.t = t;
    e.split = split;
    return e;
}

std::vector<double> lanes_of(const PlayChart& c) {
    std::vector<double> out;
    for (const PlayNote& n : c.notes()) out.push_back(n.lane);
    return out;
}

std::vector<int> slots_of(const PlayChart& c) {
    std::vector<int> out;
    for (const PlayNote& n : c.notes()) out.push_back(n.slot);
    return out;
}

constexpr int UP = PlayNote::SLOT_UP, MID = PlayNote::SLOT_MID, LOW = PlayNote::SLOT_LOW;

// Both long kinds take 12.5 samples per second, rounded. A hold has at least 1 sample, the first
// one interval after its start, and weighs one more than its samples. A trace has at least 2, the
// first at its start, so its interval divides by one less: 1.0 s gives 13 samples 1/12 s apart.
// Other kinds have no samples and weigh 1.
TEST(PlayChart, SamplePlans) {
    struct Case {
        const char* type;
        double dur;
        int n;
        double weight, interval, first_offset;
    };
    const Case cases[] = {
        {"hold", 1.0, 13, 14, 1.0 / 13, 1.0 / 13},  // 12.5 rounds up
        {"hold", 0.03, 1, 2, 0.03, 0.03},
        {"hold", 0.2, 3, 4, 0.2 / 3, 0.2 / 3},         // 2.5 rounds up
        {"hold", 1.16, 14, 15, 1.16 / 14, 1.16 / 14},  // 14.4999... in double: no epsilon lifts it
        {"trace", 1.0, 13, 13, 1.0 / 12, 0.0},
        {"trace", 0.05, 2, 2, 0.05, 0.0},
        {"trace", 1.16, 14, 14, 1.16 / 13, 0.0},
        {"tap", 0.0, 0, 1, 0.0, 0.0},
        {"pulse", 0.0, 0, 1, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + std::to_string(c.dur));
        const PlayChart::SamplePlan p = PlayChart::sample_plan(note_kind_from_text(c.type).value_or(NoteKind::Tap), 10.0, c.dur);
        // For 0.03 s the product is 0.375, which rounds to 0 and is raised to the minimum of 1.
        EXPECT_EQ(p.sample_n, c.n);
        EXPECT_EQ(p.weight, c.weight);
        EXPECT_DOUBLE_EQ(p.sample_interval, c.interval);
        if (c.n > 0) {
            EXPECT_DOUBLE_EQ(p.first_sample_at, 10.0 + c.first_offset);
        }
    }
}

TEST(PlayChart, LoadCopiesNotesAndSetsThePlayFields) {
    DifficultyChart d;
    ChartNote trace = note("trace", 3.0, 0.4, 1.0);
    trace.line_y = -40.0;
    trace.path = {{0, 0}, {10, 5}};
    ChartNote tap = note("tap", 1.0, 0.2);
    tap.line_y = 55.0;
    // A key the program does not know has to survive the copy into the play notes.
    tap.extra.set("custom", 7);
    d.notes = {tap, note("hold", 2.0, -0.4, 1.0), trace};
    PlayChart c;
    c.load(&d, nullptr, 1, 0.148);
    ASSERT_EQ(c.notes().size(), 3u);
    const PlayNote& t = c.notes()[0];
    EXPECT_EQ(t.line_y, 0.0);  // only traces keep their rest height
    EXPECT_EQ(t.extra.get("custom", Variant()), Variant(7));
    EXPECT_EQ(t.state, NoteState::pending);
    EXPECT_EQ(t.verdict, -1);
    EXPECT_EQ(t.last_cover_at, 1.0);
    EXPECT_EQ(c.notes()[2].line_y, -40.0);
    EXPECT_EQ(c.notes()[2].path, trace.path);
    // The tap weighs 1, the hold of 1 s weighs 14 and the trace of 1 s weighs 13.
    EXPECT_EQ(c.total_weight(), 1.0 + 14.0 + 13.0);
    EXPECT_EQ(c.first_note_time(), 1.0);
    // The end of a long note counts: the trace starts at 3.0 and lasts 1.0 s.
    EXPECT_EQ(c.last_note_time(), 4.0);
    // The song must last 2 s beyond the last note, so 3.0 is raised to 6.0, while a longer
    // duration is kept.
    EXPECT_EQ(c.song_duration(3.0), 6.0);
    EXPECT_EQ(c.song_duration(91.6), 91.6);
}

// With no notes, or with a first note at 95 s, the time falls back to 2.0; a note at 90 s is still
// accepted. The same object is loaded several times, so load() has to replace the earlier notes.
TEST(PlayChart, FirstNoteTimeFallsBackForEmptyAndLateCharts) {
    PlayChart c;
    c.load(nullptr, nullptr, 1, 0.1);
    EXPECT_TRUE(c.notes().empty());
    EXPECT_EQ(c.first_note_time(), 2.0);
    EXPECT_EQ(c.total_weight(), 0.0);
    DifficultyChart late;
    late.notes = {note("tap", 95.0, 0.0)};
    c.load(&late, nullptr, 1, 0.1);
    EXPECT_EQ(c.first_note_time(), 2.0);
    late.notes = {note("tap", 90.0, 0.0)};
    c.load(&late, nullptr, 1, 0.1);
    EXPECT_EQ(c.first_note_time(), 90.0);
}

TEST(PlayChart, SortsByTimeThenLaneWithinTheTolerance) {
    DifficultyChart d;
    // 5.0 and 5.000004 agree within the tolerance (5e-5 at 5 s), so lane decides; the exact-later 4.9 first.
    d.notes = {note("tap", 5.000004, -0.8), note("tap", 5.0, 0.8), note("tap", 4.9, 0.0),
               note("tap", 6.0, 0.0)};
    PlayChart c;
    c.load(&d, nullptr, 1, 0.0);
    ASSERT_EQ(c.notes().size(), 4u);
    EXPECT_EQ(c.notes()[0].t, 4.9);
    EXPECT_EQ(c.notes()[1].t, 5.000004);
    EXPECT_EQ(c.notes()[2].t, 5.0);
    EXPECT_EQ(c.notes()[3].t, 6.0);
}

TEST(PlayChart, LanesComeFromTheMelodyWhereItHasAValue) {
    // A curve voiced only in its first second: notes there take the melody's lane, later ones their own.
    VariantDict root;
    root.set("step", 0.05);
    VariantArray midi;
    // At a step of 0.05 s these 20 values cover the first second and the 200 zeros after them the
    // next ten. The note at 0.2 s falls on sample 4 with pitch 84, the one at 8.0 s on sample 160,
    // which is unvoiced.
    for (int i = 0; i < 20; ++i) midi.emplace_back(i < 10 ? 84.0 : 48.0);
    for (int i = 0; i < 200; ++i) midi.emplace_back(0.0);
    root.set("midi", midi);
    const MelodyCurve curve = MelodyCurve::from_variant(Variant(root), "test");
    ASSERT_FALSE(curve.empty());
    DifficultyChart d;
    d.notes = {note("tap", 0.2, -0.8), note("tap", 8.0, -0.6)};
    PlayChart c;
    c.load(&d, &curve, 1, 0.0);
    EXPECT_EQ(c.melody_note_count(), 1);
    EXPECT_NE(c.notes()[0].lane, -0.8);  // high pitch: a lane to the right
    EXPECT_EQ(c.notes()[1].lane, -0.6);
}

// A tap may lie only so far from the previous one, depending on the time between them: 0.4 in lane
// units at 0.1 s, 0.6 at 0.3 s, and no limit at 0.5 s. The limit starts from the lane already
// moved, so in the last case the third tap reaches -0.4 + 0.4 = 0.0. Traces neither move nor serve
// as the previous note.
TEST(PlayChart, LaneSmoothing) {
    struct Case {
        const char* what;
        std::vector<ChartNote> notes;
        std::vector<double> lanes;
    };
    const std::vector<Case> cases = {
        {"0.1 s apart: within two columns", {note("tap", 1.0, -0.8), note("tap", 1.1, 0.8)}, {-0.8, -0.4}},
        {"0.3 s apart: within three columns", {note("tap", 1.0, 0.0), note("tap", 1.3, -0.8)}, {0.0, -0.6}},
        {"0.5 s apart: free", {note("tap", 1.0, -0.8), note("tap", 1.5, 0.8)}, {-0.8, 0.8}},
        {"a trace between is skipped",
         {note("tap", 1.0, -0.8), note("trace", 1.05, 0.8, 0.01), note("tap", 1.1, 0.8)},
         {-0.8, 0.8, -0.4}},
        {"chains from the moved lane",
         {note("tap", 1.0, -0.8), note("tap", 1.1, 0.8), note("tap", 1.2, 0.8)},
         {-0.8, -0.4, 0.0}},
    };
    for (const Case& c : cases) {
        std::vector<PlayNote> notes;
        // Assigns the chart part of the note alone and leaves the play fields at their defaults.
        for (const ChartNote& n : c.notes) static_cast<ChartNote&>(notes.emplace_back()) = n;
        PlayChart::smooth_lanes(notes);
        std::vector<double> got;
        for (const PlayNote& n : notes) got.push_back(n.lane);
        // The comparison is exact, so a moved lane has to land on the same double as the column's
        // literal, not merely near it.
        EXPECT_EQ(got, c.lanes) << c.what;
    }
}

// The canvas pinned at 1920 x 1080, desktop, "HD" at speed 1.1: clear time 0.148 s.
PlayLayout pinned_layout() {
    // The mode is set first, then the canvas size, then the speed, the same order the other
    // layouts in these tests use.
    PlayLayout l;
    l.set_mode(false);
    l.compute(1920, 1080);
    l.apply_note_speed("HD", 1.1);
    return l;
}

TEST(PlayChart, DedupeClearTimeOnThePinnedCanvas) {
    const PlayLayout l = pinned_layout();
    EXPECT_NEAR(l.approach_time(), 1.3636, 1e-4);
    // At 674.7 px per second the clear time of 0.148 s corresponds to about 100 px of travel.
    EXPECT_NEAR(l.approach_dist() / l.approach_time(), 674.7, 0.05);
    EXPECT_NEAR(l.clear_time(), 0.148, 5e-4);
    struct Case {
        double gap;
        double second_lane;
    };
    // 0.25 s after a tap in the same column: moved to the nearest free column, the lower on a tie.
    for (const Case& c : {Case{0.25, -0.2}, Case{0.30, 0.0}, Case{0.0, -0.2}}) {
        DifficultyChart d;
        d.notes = {note("tap", 10.0, 0.0), note("tap", 10.0 + c.gap, 0.0)};
        PlayChart chart;
        chart.load(&d, nullptr, 1, l.clear_time());
        EXPECT_EQ(lanes_of(chart), (std::vector<double>{0.0, c.second_lane})) << c.gap;
    }
}

TEST(PlayChart, DedupeTenTapsAtOneInstant) {
    std::vector<PlayNote> notes(10);
    for (PlayNote& n : notes) {
        n.t = 5.0;
        n.lane = 0.0;
    }
    PlayChart::dedupe_lanes(notes, 0.148);
    std::vector<int> columns;
    // Turns lanes into columns: -0.8 becomes 0, 0.0 becomes 4 and 0.8 becomes 8. Rounding is
    // needed because a lane such as 0.6 has no exact double.
    for (const PlayNote& n : notes) columns.push_back(static_cast<int>(std::lround(n.lane * 5 + 4)));
    // The search widens from column 4, the lower side first at each distance. The tenth tap finds
    // all nine columns busy and ends in column 0.
    EXPECT_EQ(columns, (std::vector<int>{4, 3, 5, 2, 6, 1, 7, 0, 8, 0}));
}

// The hold ends at 3.0 s and keeps its column busy until 3.296 s, so the tap at 3.2 s has to move.
// Counted from the start of the hold, the column would have been free long before.
TEST(PlayChart, DedupeHoldsBusyTheirColumnToTheirEndAndTracesNever) {
    std::vector<PlayNote> notes(3);
    notes[0].kind = NoteKind::Hold;
    notes[0].t = 1.0;
    notes[0].dur = 2.0;
    notes[1].kind = NoteKind::Trace;
    notes[1].t = 2.0;  // a trace in the busy column is neither moved nor marks it
    notes[2].t = 3.2;  // 0.2 s after the hold's end: inside two clear times
    PlayChart::dedupe_lanes(notes, 0.148);
    EXPECT_EQ(notes[1].lane, 0.0);
    EXPECT_EQ(notes[2].lane, -0.2);
}

// Each segment between events counts its own notes and cycles through the slots of its split: UP
// and LOW for 1, all three for 2, MID otherwise. An explicit line that is allowed is kept and does
// not advance the count, even if the split would not use that slot.
TEST(PlayChart, SlotAssignmentPerSplitSegment) {
    struct Case {
        const char* what;
        int lines;
        std::vector<LineEvent> events;
        std::vector<ChartNote> notes;
        std::vector<int> slots;
    };
    // In the case with notes before the first event, the note at 1 s rests on MID but uses up the
    // first turn of segment 0. The note at 10 s therefore gets LOW, the second slot of split 1,
    // and the count starts anew at 20 s with UP.
    const std::vector<Case> cases = {
        {"split 1 from 10 s on, lines 2: UP, LOW, UP",
         2,
         {split_event(0.0, 0), split_event(10.0, 1)},
         {note("tap", 5, 0), note("tap", 10, 0), note("tap", 11, 0), note("tap", 12, 0)},
         {MID, UP, LOW, UP}},
        {"an explicit line 1 stays on MID and does not advance",
         2,
         {split_event(0.0, 0), split_event(10.0, 1)},
         {note("tap", 10, 0), note("tap", 11, 0, 0, 1), note("tap", 12, 0)},
         {UP, MID, LOW}},
        {"lines 1: all on MID whatever their line",
         1,
         {split_event(10.0, 1)},
         {note("tap", 10, 0), note("tap", 11, 0, 0, 0), note("tap", 12, 0, 0, 2)},
         {MID, MID, MID}},
        {"no events: all on MID", 3, {}, {note("tap", 1, 0), note("tap", 2, 0, 0, 2)}, {MID, MID}},
        {"notes before the first event count in segment 0",
         3,
         {split_event(10.0, 1), split_event(20.0, 2)},
         {note("tap", 1, 0), note("tap", 10, 0), note("tap", 20, 0), note("tap", 21, 0), note("tap", 22, 0)},
         {MID, LOW, UP, MID, LOW}},
        {"an explicit line is kept when allowed",
         3,
         {split_event(0.0, 2)},
         {note("tap", 1, 0, 0, 2), note("tap", 2, 0)},
         {LOW, UP}},
    };
    for (const Case& c : cases) {
        DifficultyChart d;
        d.lines = c.lines;
        d.events = c.events;
        // Spread the lanes so de-duplication leaves them alone: slots are what is tested here.
        d.notes = c.notes;
        PlayChart chart;
        chart.load(&d, nullptr, c.lines, 0.0);
        EXPECT_EQ(slots_of(chart), c.slots) << c.what;
    }
}

// The outer slots open only if the chart has more than one line and some event splits. Two lines
// already allow all three slots, because split 2 shows the middle one as well.
TEST(PlayChart, AllowedSlotsAndSplitSlots) {
    const std::vector<LineEvent> none = {split_event(0, 0)};
    const std::vector<LineEvent> split = {split_event(0, 0), split_event(3, 1)};
    EXPECT_EQ(PlayChart::compute_allowed_slots(none, 3), (SlotList{{MID}, 1}));
    EXPECT_EQ(PlayChart::compute_allowed_slots(split, 1), (SlotList{{MID}, 1}));
    const SlotList all = PlayChart::compute_allowed_slots(split, 2);
    EXPECT_EQ(all, (SlotList{{UP, MID, LOW}, 3}));
    EXPECT_EQ(PlayChart::slots_for_split(1, all), (SlotList{{UP, LOW}, 2}));
    EXPECT_EQ(PlayChart::slots_for_split(2, all), (SlotList{{UP, MID, LOW}, 3}));
    EXPECT_EQ(PlayChart::slots_for_split(0, all), (SlotList{{MID}, 1}));
    // An unknown split value is treated like 0.
    EXPECT_EQ(PlayChart::slots_for_split(7, all), (SlotList{{MID}, 1}));
    const SlotList mid_only{{MID}, 1};
    EXPECT_EQ(PlayChart::slots_for_split(1, mid_only), mid_only);  // none left: the first allowed
    // Even an empty list yields MID, so a note can always be given a slot.
    EXPECT_EQ(PlayChart::slots_for_split(1, SlotList{}), mid_only);
}

TEST(PlayChart, LaneHistogramText) {
    DifficultyChart d;
    // The notes lie 2 s apart, so neither smoothing nor de-duplication moves them and the
    // histogram shows the lanes as written.
    d.notes = {note("tap", 1, -0.8), note("tap", 3, -0.8), note("tap", 5, 0.0), note("tap", 7, 0.8)};
    PlayChart c;
    c.load(&d, nullptr, 1, 0.1);
    // Keys are ordered by lane from left to right, and columns without notes are left out.
    EXPECT_EQ(c.lane_histogram_text(), R"({"-0.8": 2, "0.0": 1, "0.8": 1})");
}

}  // namespace
}  // namespace qv
