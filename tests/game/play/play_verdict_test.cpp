// Holds, traces, verdicts, combo and scoring.
#include <gtest/gtest.h>

#include "play_loop_probe.h"

#include <cmath>

#include "game/data/lane_math.h"
#include "game/play/play_simulator.h"
#include "game/play/play_tally.h"
#include "play_fixture.h"

namespace qv {
namespace {

using test::make_field;
using test::note;
using test::RecordingHost;

// The tests read sim.log() after the run, so the events have to be kept.
PlaySimulator::Options logged() {
    PlaySimulator::Options o;
    o.keep_events = true;
    return o;
}

// Returns a pointer into the caller's log, valid only while that vector is unchanged. Null means
// no such event, which some tests use to check that nothing was logged.
const PlayEvent* last_of(const std::vector<PlayEvent>& log, PlayEventKind kind, int note_index) {
    const PlayEvent* found = nullptr;
    for (const PlayEvent& e : log)
        if (e.kind == kind && e.note == note_index) found = &e;
    return found;
}

int count_of(const std::vector<PlayEvent>& log, PlayEventKind kind) {
    int n = 0;
    for (const PlayEvent& e : log) n += e.kind == kind;
    return n;
}

TEST(PlayVerdict, HoldSamplesHeadsAndReleases) {
    struct Case {
        const char* name;
        double press;    // song time of the key press
        double release;  // song time of the release
        // Credit for the head plus 1 for each sample held. The late head gives 0.72 + 6 = 6.72.
        // The release at 2.2 gives 1 + 3, because the third sample is taken by 2.167 and the
        // fourth is due only at 2.25.
        double earned;
        int grade;
        bool broken;
    };
    // A hold of 0.5 s at 2.0: 6 samples, weight 7.
    for (const Case& c : {Case{"perfect head, full contact", 2.0, 2.7, 7.0, 0, false},
                          Case{"great head, full contact", 2.06, 2.7, 6.72, 1, false},
                          Case{"released at t + 0.2", 2.0, 2.2, 4.0, 2, true},
                          Case{"never pressed", -1.0, -1.0, 0.0, 3, false}}) {
        SCOPED_TRACE(c.name);
        auto field = make_field({note("hold", 2.0, 0.0, 0.5)});
        ASSERT_EQ(field->notes()[0].sample_n, 6);
        ASSERT_DOUBLE_EQ(field->notes()[0].weight, 7.0);
        PlaySimulator sim(*field, logged());
        const int column = lane_column(field->notes()[0].lane);
        // A negative press time marks the row that gets no input at all.
        if (c.press >= 0.0) {
            sim.key(column, true, c.press);
            sim.key(column, false, c.release);
        }
        sim.run_until_song(3.0);
        const PlayNote& n = field->notes()[0];
        EXPECT_NEAR(n.earned, c.earned, 1e-9);
        EXPECT_EQ(n.verdict, c.grade);
        EXPECT_EQ(n.long_broken, c.broken);
        // Break goes with contact that was made and then lost. The hold that was never pressed
        // ends in a Miss and is not marked broken.
        EXPECT_EQ(last_of(sim.log(), PlayEventKind::Break, 0) != nullptr, c.broken);
        EXPECT_EQ(sim.loop().tally().pending_earned(), 0.0);
        if (c.grade == 3) {
            EXPECT_NE(last_of(sim.log(), PlayEventKind::Miss, 0), nullptr);
        }
        if (c.grade < 3) {
            const PlayEvent* head = last_of(sim.log(), PlayEventKind::HoldHead, 0);
            ASSERT_NE(head, nullptr);
            // The delta is signed, press time minus note time, so the head pressed at 2.06 reports
            // +0.06.
            EXPECT_NEAR(head->delta, c.press - 2.0, 1e-6);
        }
    }
}

TEST(PlayVerdict, HoldSamplesFallWhereTheyShould) {
    // Judge steps of exactly 1/120 s without music; the key is held throughout.
    auto field = make_field({note("hold", 2.0, 0.0, 0.5)});
    // Driving the loop directly, without the simulator, lets the test look at the note after each
    // single judge step.
    PlayLoop loop(*field);
    loop.start();
    PlayNote& n = field->notes()[0];
    InputEvent key;
    key.kind = InputKind::Key;
    key.keycode = key.physical_keycode = LANE_KEYCODES[static_cast<size_t>(lane_column(n.lane))];
    key.pressed = true;
    std::vector<std::pair<double, int>> samples;  // (clock, samples taken so far) at each change
    int last = 0;
    while (loop.clock().now() < 2.6) {
        loop.judge_step();
        // The key is sent after the step and only while the note is pending, so one press reaches
        // it and no release follows. The tolerance allows for the rounding in 240 added steps,
        // which may leave the clock just under 2.0.
        if (n.state == NoteState::pending && loop.clock().now() >= 2.0 - 1e-9) loop.handle_input(key);
        if (n.sample_i != last) samples.emplace_back(loop.clock().now(), last = n.sample_i);
    }
    const double iv = 0.5 / 6.0;
    // The count goes from 0 straight to 2 at the first interval and then up by one. The sixth
    // sample is due at 2.0 + 5 * iv, about 2.417, well before the hold ends at 2.5.
    const std::vector<std::pair<double, int>> expected = {
        {2.0 + iv, 2}, {2.0 + 2 * iv, 3}, {2.0 + 3 * iv, 4}, {2.0 + 4 * iv, 5}, {2.0 + 5 * iv, 6}};
    ASSERT_EQ(samples.size(), expected.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        EXPECT_GE(samples[i].first, expected[i].first - 1e-9);
        // A sample is taken on the first judge step that reaches its time, so it comes less than
        // one step late.
        EXPECT_LT(samples[i].first, expected[i].first + SongClock::JUDGE_STEP);
        EXPECT_EQ(samples[i].second, expected[i].second);
    }
    EXPECT_EQ(n.verdict, 0);
    EXPECT_NEAR(n.earned, 7.0, 1e-12);
}

// A single trace, played up to 0.2 s before it starts so that each test can add its own contact.
// Members are destroyed in reverse order, so the simulator goes before the field it refers to, and
// the field before the host whose address it was given.
struct TracePlay {
    RecordingHost host;
    std::unique_ptr<PlayField> field;
    std::unique_ptr<PlaySimulator> sim;

    TracePlay() {
        ChartNote trace = note("trace", 2.0, 0.0, 0.8);
        // Two equal points keep the path still, so a mouse that does not move stays at one
        // distance through all samples.
        trace.path = {{0.0, 0.0}, {0.0, 0.0}};
        field = make_field({trace}, {}, &host);
        sim = std::make_unique<PlaySimulator>(*field, logged());
        sim->run_until_song(1.8);
    }
};

TEST(PlayVerdict, TraceSamplesByDistance) {
    struct Case {
        const char* name;
        double distance;  // of the held mouse from the path, slot units
        // Ten samples times the share for the distance: 1.0 on the path, 0.72 near it and 0.38 in
        // the outer ring, which gives 10.0, 7.2 and 3.8.
        double earned;
        int grade;
        bool combo;
    };
    // A trace of 0.8 s: 10 samples, weight 10.
    for (const Case& c : {Case{"on the path", 30.0, 10.0, 0, true}, Case{"near", 90.0, 7.2, 2, false},
                          Case{"outer ring", 140.0, 3.8, 3, false}, Case{"away", 400.0, 0.0, 3, false}}) {
        SCOPED_TRACE(c.name);
        TracePlay play;
        ASSERT_EQ(play.field->notes()[0].sample_n, 10);
        const FieldPoint at = play.field->slots().slot_to_global(PlayNote::SLOT_MID, {c.distance, 0.0});
        play.sim->mouse(InputKind::MouseButton, true, at, 1.9);
        play.sim->run_until_song(3.2);
        const PlayNote& n = play.field->notes()[0];
        // The row at 400 units is compared by grade, combo and events, not by its earned amount.
        if (c.distance < 200.0) {
            EXPECT_NEAR(n.earned, c.earned, 1e-9);
        }
        EXPECT_EQ(n.verdict, c.grade);
        EXPECT_EQ(n.combo_started, c.combo);
        EXPECT_EQ(count_of(play.sim->log(), PlayEventKind::TraceCombo), c.combo ? 1 : 0);
        EXPECT_EQ(play.sim->loop().tally().max_combo(), c.combo ? 1 : 0);
        // A trace that starts no combo logs one Break, and that includes the near one, which still
        // gets grade 2.
        EXPECT_EQ(count_of(play.sim->log(), PlayEventKind::Break), c.combo ? 0 : 1);
    }
}

// No mouse is involved: the key of the trace's column, down 0.1 s before the start and never
// released, is enough for a perfect trace.
TEST(PlayVerdict, AHeldColumnKeyFollowsATrace) {
    TracePlay play;
    play.sim->key(lane_column(play.field->notes()[0].lane), true, 1.9);
    play.sim->run_until_song(3.2);
    EXPECT_EQ(play.field->notes()[0].verdict, 0);
}

// A long note's samples are judged by the contact at their own time: a key or a mouse held 10 ms past
// a trace's end, or a hold's, keeps it whole whatever the frame rate, though the release is handled
// before the judge steps that take the last samples.
TEST(PlayVerdict, LongNotesHeldThroughTheirEndArePerfectAtEveryFrameRate) {
    struct Input {
        const char* name;
        bool mouse;
        const char* type;
    };
    for (const Input in : {Input{"key on a trace", false, "trace"}, Input{"mouse on a trace", true, "trace"},
                           Input{"key on a hold", false, "hold"}}) {
        // At 30 Hz a frame lasts 33 ms, more than the 10 ms between the note's end at 3.0 and the
        // release at 3.01, so both can fall in one frame.
        for (double fps : {30.0, 40.0, 50.0, 60.0, 75.0, 90.0, 120.0, 144.0, 165.0, 200.0, 240.0}) {
            SCOPED_TRACE(std::string(in.name) + " at " + std::to_string(fps) + " Hz");
            RecordingHost host;
            ChartNote longn = note(in.type, 2.0, 0.0, 1.0);
            longn.path = {{0.0, 0.0}, {0.0, 0.0}};
            // The taps before and after show that the long note adds exactly one to the combo and
            // does not break it: 1 + 1 + 1 = 3.
            auto field = make_field({note("tap", 1.0), longn, note("tap", 3.5)}, {}, &host);
            PlaySimulator::Options o = logged();
            o.fps = fps;
            o.tick_rate = 120.0;
            PlaySimulator sim(*field, o);
            const int column = lane_column(0.0);
            // One column serves all three notes, so the key must be up again before it can press
            // the long note.
            sim.key(column, true, 1.0);
            sim.key(column, false, 1.05);
            const bool hold = std::string_view(in.type) == "hold";
            // A hold's head is graded by its press time, so it is pressed exactly on time. A trace
            // has no graded head here and gets its contact 50 ms early.
            const double press = hold ? 2.0 : 1.95;
            const FieldPoint on_path = field->slots().slot_to_global(PlayNote::SLOT_MID, {0.0, 0.0});
            if (in.mouse) {
                sim.mouse(InputKind::MouseButton, true, on_path, press);
                sim.mouse(InputKind::MouseButton, false, on_path, 3.01);
            } else {
                sim.key(column, true, press);
                sim.key(column, false, 3.01);
            }
            sim.key(column, true, 3.5);
            sim.key(column, false, 3.55);
            sim.run_until_song(4.0);
            const PlayNote& n = field->notes()[1];
            EXPECT_EQ(n.verdict, 0);
            EXPECT_NEAR(n.earned, n.weight, 1e-9);
            EXPECT_FALSE(n.long_broken);
            EXPECT_EQ(count_of(sim.log(), PlayEventKind::Break), 0);
            EXPECT_EQ(sim.loop().tally().combo(), 3);
            EXPECT_EQ(sim.loop().tally().max_combo(), 3);
        }
    }
}

// Plays one tap more than it hits and leaves the last one to be missed. With 24 hits the miss has
// no combo break sound, with 25 it has, but the combo falls to zero and counts as broken in each
// case.
TEST(PlayVerdict, MissesSoundTheComboBreakOnlyAfterTwentyFive) {
    for (int hits : {24, 25, 30}) {
        SCOPED_TRACE(hits);
        std::vector<ChartNote> notes;
        for (int i = 0; i <= hits; ++i) notes.push_back(note("tap", 1.0 + 0.5 * i));
        auto field = make_field(notes);
        PlaySimulator sim(*field, logged());
        for (int i = 0; i < hits; ++i) {
            const PlayNote& n = field->notes()[static_cast<size_t>(i)];
            sim.key(lane_column(n.lane), true, n.t);
            sim.key(lane_column(n.lane), false, n.t + 0.05);
        }
        // Half a second past the last tap, which is long enough for its miss to be logged.
        sim.run_until_song(1.0 + 0.5 * hits + 0.5);
        const PlayEvent* miss = last_of(sim.log(), PlayEventKind::Miss, hits);
        ASSERT_NE(miss, nullptr);
        EXPECT_EQ(miss->combo_break_sound, hits >= 25);
        EXPECT_FALSE(miss->quiet);
        EXPECT_EQ(sim.loop().tally().combo(), 0);
        EXPECT_EQ(sim.loop().tally().max_combo(), hits);
        EXPECT_TRUE(sim.loop().tally().combo_broken());
    }
}

// 205 taps go past 200 without reaching 225, so eight milestones are expected. The lanes cycle
// through nine positions, which keeps neighbouring taps, 0.2 s apart, off the same lane.
TEST(PlayVerdict, MilestonesAtEveryTwentyFive) {
    std::vector<ChartNote> notes;
    for (int i = 0; i < 205; ++i) notes.push_back(note("tap", 1.0 + 0.2 * i, (i % 9 - 4) * 0.2));
    auto field = make_field(notes, {}, nullptr, 60.0);
    PlaySimulator::Options o = logged();
    o.autoplay = true;
    PlaySimulator sim(*field, o);
    ASSERT_TRUE(sim.run_to_end());
    std::vector<int> milestones;
    for (const PlayEvent& e : sim.log())
        if (e.kind == PlayEventKind::Milestone) milestones.push_back(e.combo);
    EXPECT_EQ(milestones, (std::vector<int>{25, 50, 75, 100, 125, 150, 175, 200}));
}

TEST(PlayVerdict, ActiveHoldShowsInTheScoreButNotTheAccuracy) {
    auto field = make_field({note("tap", 1.0), note("hold", 2.0, 0.0, 1.0)});
    PlaySimulator sim(*field, logged());
    const PlayNote& tap = field->notes()[0];
    const PlayNote& hold = field->notes()[1];
    sim.key(lane_column(tap.lane), true, 1.06);  // Great
    sim.key(lane_column(tap.lane), false, 1.1);
    sim.key(lane_column(hold.lane), true, 2.0);
    // At 2.02 the head is judged but no sample has been taken yet, so the hold has earned just the
    // 1.0 of its head.
    sim.run_until_song(2.02);
    const PlayTally& t = sim.loop().tally();
    ASSERT_EQ(hold.state, NoteState::active);
    EXPECT_NEAR(t.accuracy(), 72.0, 1e-9);  // the tap alone
    // The score counts the tap's 0.72 and the hold's pending 1.0 against the weight of the whole
    // chart, while the accuracy above leaves the active hold out.
    EXPECT_EQ(t.score(), std::llround((0.72 + 1.0) / t.total_weight() * 1e6));
    EXPECT_NEAR(t.pending_earned(), 1.0, 1e-12);
}

// Feeds a tally by hand, without a loop, so that each row can combine counts, weight and a break
// freely.
TEST(PlayVerdict, ResultTable) {
    struct Case {
        const char* name;
        int notes;
        double total;
        double earned;
        int perfect;
        int miss;
        bool broken;
        int64_t score;
        // In these rows ap needs every note perfect, and pm then stays false. The two 99.5 rows
        // differ only in the break, which clears pm and fc but leaves score and rank alone. The
        // row scoring 999750 shows that the top rank goes with ap and does not need a full score.
        bool ap, pm, fc;
        const char* rank;
    };
    const Case cases[] = {
        {"no notes", 0, 0.0, 0.0, 0, 0, false, 0, false, false, true, "D"},
        {"all perfect", 4, 4.0, 4.0, 4, 0, false, 1000000, true, false, true, "Λ"},
        {"perfect ratio short of the weight", 2, 20.0, 19.995, 2, 0, false, 999750, true, false, true, "Λ"},
        {"99.5 without breaks", 200, 200.0, 199.0, 190, 0, false, 995000, false, true, true, "S"},
        {"99.5 with a break", 200, 200.0, 199.0, 190, 0, true, 995000, false, false, false, "S"},
        {"exactly 94", 100, 100.0, 94.0, 50, 1, true, 940000, false, false, false, "B"},
        {"0.9876543", 10, 10.0, 9.876543, 5, 0, false, 987654, false, false, true, "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlayTally t;
        t.reset(c.total, c.notes);
        // One note without weight serves for all verdicts, so the expected score is simply earned
        // over total: 9.876543 / 10 gives 987654.
        PlayNote n;
        n.weight = 0.0;
        for (int i = 0; i < c.perfect; ++i) t.register_verdict(n, 0);
        for (int i = 0; i < c.miss; ++i) t.register_verdict(n, 3);
        n.state = NoteState::done;
        t.add_earned(n, c.earned);
        // Breaks the combo without a miss, which the second 99.5 row needs.
        if (c.broken) t.reset_combo();
        const PlayResult r = t.result();
        EXPECT_EQ(r.score, c.score);
        EXPECT_EQ(r.ap, c.ap);
        EXPECT_EQ(r.pm, c.pm);
        EXPECT_EQ(r.fc, c.fc);
        EXPECT_EQ(r.rank, c.rank);
    }
    // A total weight of zero must not lead to a division: the score is 0 and the accuracy 100.
    PlayTally empty;
    empty.reset(0.0, 0);
    EXPECT_EQ(empty.score(), 0);
    EXPECT_EQ(empty.accuracy(), 100.0);
}

// Offsets are signed, so -0.12 is an early press. At 0.3 the key comes too late to hit the tap,
// which ends as a miss and earns nothing.
TEST(PlayVerdict, EveryTapGradeEarnsItsWeight) {
    struct Case {
        double offset;
        int grade;
        double earned;
    };
    for (const Case& c : {Case{0.0, 0, 1.0}, Case{0.07, 1, 0.72}, Case{-0.12, 2, 0.38}, Case{0.3, 3, 0.0}}) {
        SCOPED_TRACE(c.offset);
        auto field = make_field({note("tap", 2.0)});
        PlaySimulator sim(*field, logged());
        sim.key(lane_column(field->notes()[0].lane), true, 2.0 + c.offset);
        sim.run_until_song(2.5);
        EXPECT_EQ(field->notes()[0].verdict, c.grade);
        EXPECT_DOUBLE_EQ(sim.loop().tally().earned_weight(), c.earned);
    }
}

// The hint comes once per note type, 2.15 s before the first note of that type: 10.0 - 2.15 =
// 7.85. The pulse at 12.0 gets none.
TEST(PlayVerdict, FirstTimeHintPerType) {
    ChartNote a = note("pulse", 10.0), b = note("pulse", 12.0), c = note("tap", 11.0);
    auto field = make_field({a, b, c});
    PlayLoop loop(*field);
    loop.start();
    std::vector<std::pair<int, double>> hints;
    while (loop.clock().now() < 12.5) {
        loop.judge_step();
        for (const PlayEvent& e : loop.events())
            if (e.kind == PlayEventKind::Hint) hints.emplace_back(e.note, loop.clock().now());
        // Without clearing, the next step would read the same hint again and count it twice.
        loop.clear_events();
    }
    ASSERT_EQ(hints.size(), 2u);
    EXPECT_EQ(hints[0].first, 0);  // the first pulse
    EXPECT_GE(hints[0].second, 7.85 - 1e-9);
    EXPECT_LT(hints[0].second, 7.85 + SongClock::JUDGE_STEP);
    // Looked up through the event's index, because the tap is last in the chart as given but lies
    // between the pulses in time.
    EXPECT_EQ(field->notes()[static_cast<size_t>(hints[1].first)].kind, NoteKind::Tap);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Builds a key event for the note's column to pass straight to the loop, with the same code as
// logical and physical key.
InputEvent lane_key(const PlayNote& n, bool pressed) {
    InputEvent e;
    e.kind = InputKind::Key;
    e.keycode = e.physical_keycode = LANE_KEYCODES[static_cast<size_t>(lane_column(n.lane))];
    e.pressed = pressed;
    return e;
}

TEST(PlayDeadline, ATapIsHittableAtExactlyItsDeadlineAndMissedTheStepAfter) {
    struct Case {
        bool press;
        int grade;
    };
    for (const Case& c : {Case{true, 2}, Case{false, 3}}) {
        SCOPED_TRACE(c.press);
        // With the note at 0.0 the deadline is the good window itself, so the clock can be set to
        // it without rounding from a sum.
        auto field = test::make_field({test::note("tap", 0.0)});
        PlayLoop loop(*field);  // no music: the clock is what it is given
        loop.start();
        const double good = field->good_window(NoteKind::Tap);
        loop.clock().update(good);
        // Updates the notes at the deadline without moving the clock. The tap must still be
        // pending here; the judge step below then takes the clock past the deadline, where an
        // unpressed tap becomes a miss.
        PlayLoopProbe::update_notes(loop, loop.clock().now(), SongClock::JUDGE_STEP);
        ASSERT_EQ(field->notes()[0].state, NoteState::pending);
        if (c.press) loop.handle_input(lane_key(field->notes()[0], true));
        loop.judge_step();
        EXPECT_EQ(field->notes()[0].verdict, c.grade);
    }
}

// The hold lies in an outer lane, and the mouse waits on its rest point. Measured from the slot's
// origin instead, the mouse would be 384 units away and the hold would break once the key is up.
TEST(PlayDeadline, HoldContactWithoutAViewMeasuresFromTheNotesRestPoint) {
    auto field = test::make_field({test::note("hold", 2.0, 0.8, 0.5)});
    ASSERT_EQ(field->notes()[0].lane, 0.8);  // 384 units from the slot's origin, beyond the cover radius
    PlaySimulator::Options o;
    PlaySimulator sim(*field, o);
    sim.run_until_song(1.0);
    const PlayNote& n = field->notes()[0];
    const FieldPoint rest =
        field->slots().slot_to_global(LineSlots::note_slot(n), PlayLoopProbe::rest_local(sim.loop(), n));
    sim.mouse(InputKind::MouseButton, true, rest, 1.5);
    // The key gives the head its exact timing. The mouse has been down since 1.5 and serves only
    // as contact.
    sim.key(lane_column(n.lane), true, 2.0);
    sim.key(lane_column(n.lane), false, 2.02);  // the mouse alone holds it from here
    sim.run_until_song(2.7);
    EXPECT_EQ(n.verdict, 0);
    EXPECT_FALSE(n.long_broken);
}

}  // namespace
}  // namespace qv
