// Whole plays: invariants over random charts and random input, and automatic play of every
// generated chart.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game/data/chart_sanitiser.h"
#include "game/data/melody_curve.h"
#include "game/play/play_simulator.h"
#include "platform/core/log.h"
#include "platform/core/rng.h"
#include "platform/io/file_access.h"
#include "play_fixture.h"

namespace qv {
namespace {

using test::make_field;
using test::note;
using test::RecordingHost;

// Draws notes from eight table entries, three of them taps, on lanes from -0.8 to 0.8 in steps of
// 0.2. Times are drawn independently, so the notes come back unsorted and may overlap within a
// lane.
std::vector<ChartNote> random_chart(Rng& rng, int count) {
    static const char* TYPES[] = {"tap", "tap", "hold", "drag", "flick", "pulse", "trace", "tap"};
    std::vector<ChartNote> notes;
    for (int i = 0; i < count; ++i) {
        ChartNote n = note(TYPES[rng.randi() % 8], rng.randf_range(0.5, 30.0),
                           (static_cast<int>(rng.randi() % 9) - 4) * 0.2);
        if (n.is_hold() || n.is_trace()) n.dur = rng.randf_range(0.05, 1.6);
        // A trace gets two to five points. The bound is drawn again on each pass: the first two
        // passes always go in, and the fifth, with p at 4, needs a remainder of 3.
        if (n.is_trace())
            for (int p = 0; p < 2 + static_cast<int>(rng.randi() % 4); ++p)
                n.path.push_back({rng.randf_range(-400.0, 400.0), rng.randf_range(-100.0, 100.0)});
        if (n.is_pulse()) n.dir = rng.randf() < 0.5 ? -1 : 1;
        notes.push_back(n);
    }
    return notes;
}

// Queues 400 gestures before the play runs, at unsorted times from 0 to 34 s, so some can fall
// after the last note. Of the six cases two give keys, one a mouse drag, one a touch and two bare
// mouse motion.
void random_input(PlaySimulator& sim, Rng& rng, const PlayField& field) {
    const FieldPoint origin = field.slots().slot_to_global(PlayNote::SLOT_MID, {0.0, 0.0});
    for (int i = 0; i < 400; ++i) {
        const double t = rng.randf_range(0.0, 34.0);
        const double late = rng.randf_range(0.0, 0.03);
        switch (rng.randi() % 6) {
            case 0:
            case 1: {
                const int column = static_cast<int>(rng.randi() % 9);
                sim.key(column, true, t, late);
                sim.key(column, false, t + rng.randf_range(0.0, 1.0), late);
                break;
            }
            case 2: {
                const FieldPoint p = {origin.x + rng.randf_range(-500.0, 500.0),
                                      origin.y + rng.randf_range(-150.0, 150.0)};
                sim.mouse(InputKind::MouseButton, true, p, t, late);
                for (int m = 1; m <= 4; ++m)
                    sim.mouse(InputKind::MouseMotion, false,
                              {p.x + rng.randf_range(-200.0, 200.0), p.y + rng.randf_range(-50.0, 50.0)},
                              t + 0.03 * m, late);
                sim.mouse(InputKind::MouseButton, false, p, t + 0.2, late);
                break;
            }
            // With three finger numbers for all touches, gestures of one finger can overlap. The
            // release comes up to 0.8 s after the press and may come before the drag at t + 0.01.
            case 3: {
                const int finger = static_cast<int>(rng.randi() % 3);
                const FieldPoint p = {origin.x + rng.randf_range(-500.0, 500.0),
                                      origin.y + rng.randf_range(-150.0, 150.0)};
                sim.touch(InputKind::ScreenTouch, finger, true, p, t, late);
                sim.touch(InputKind::ScreenDrag, finger, false, {p.x + 40.0, p.y}, t + 0.01, late);
                sim.touch(InputKind::ScreenTouch, finger, false, p, t + rng.randf_range(0.0, 0.8), late);
                break;
            }
            default:
                sim.mouse(
                    InputKind::MouseMotion, false,
                    {origin.x + rng.randf_range(-600.0, 600.0), origin.y + rng.randf_range(-200.0, 200.0)}, t,
                    late);
                break;
        }
    }
}

// Each seed fixes a chart, an input stream and, through its remainders, a mix of options. Seed 12,
// for example, plays with touch, an assist of 0.02, no host, 60 fps and a stream length of 20 s.
// The bounds must hold after each frame, and the final sums once the play has ended.
TEST(PlayTimeline, RandomPlaysKeepTheTalliesConsistent) {
    for (uint64_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        Rng rng(seed);
        RecordingHost host;
        PlayConfig config;
        config.touch = seed % 3 == 0;
        config.assist_delta = seed % 4 == 0 ? 0.02 : 0.0;
        // The chart comes from the same rng as the latency and the input, and is drawn first, so
        // moving this line changes the play of each seed.
        auto field = make_field(random_chart(rng, 120), config, seed % 2 ? &host : nullptr, 30.0);
        PlaySimulator::Options o;
        o.keep_events = true;
        o.latency = rng.randf_range(0.0, 0.08);
        o.fps = seed % 5 == 0 ? 144.0 : 60.0;
        o.music = seed % 7 != 0;
        o.stream_length = seed % 6 == 0 ? 20.0 : 0.0;  // music that ends before the chart
        PlaySimulator sim(*field, o);
        random_input(sim, rng, *field);
        const PlayTally& t = sim.loop().tally();
        int frames = 0;
        // The cap stops a play that never reaches its ending: 100000 frames at 144 fps are about
        // 694 s, far longer than a chart of some 32 s.
        while (!sim.loop().ending() && frames++ < 100000) {
            sim.run_frame();
            ASSERT_GE(t.pending_earned(), -1e-12);
            ASSERT_GE(t.score(), 0);
            ASSERT_LE(t.score(), 1000000);
            ASSERT_LE(t.resolved_notes(), t.note_count());
            ASSERT_LE(t.earned_weight(), t.total_weight() + 1e-9);
        }
        ASSERT_TRUE(sim.run_to_end());
        // Each note must be settled by exactly one Hit, Miss or LongFinish. A count of 0 would be
        // a note left unjudged, and 2 a note judged twice.
        std::vector<int> verdicts(field->notes().size(), 0);
        for (const PlayEvent& e : sim.log())
            if (e.kind == PlayEventKind::Hit || e.kind == PlayEventKind::Miss ||
                e.kind == PlayEventKind::LongFinish)
                ++verdicts[static_cast<size_t>(e.note)];
        for (size_t i = 0; i < verdicts.size(); ++i) EXPECT_EQ(verdicts[i], 1) << "note " << i;
        EXPECT_EQ(t.resolved_notes(), t.note_count());
        EXPECT_EQ(t.count(0) + t.count(1) + t.count(2) + t.count(3), t.note_count());
        EXPECT_NEAR(t.resolved_weight(), t.total_weight(), 1e-9);
        // Exactly zero, with no tolerance: nothing may stay pending once the notes are done.
        EXPECT_EQ(t.pending_earned(), 0.0);
        for (const PlayNote& n : field->notes()) {
            EXPECT_EQ(n.state, NoteState::done);
            EXPECT_LE(n.earned, n.weight + 1e-9);
        }
        const PlayResult r = sim.loop().result();
        EXPECT_GE(r.score, 0);
        EXPECT_LE(r.score, 1000000);
    }
}

// Plays 25 songs on three difficulties, 75 plays in all, and compares with the full result
// exactly. The test is skipped when no charts are built, but a partial set fails. A failed ASSERT
// ends the test at that chart, while a failed EXPECT lets the rest run.
TEST(PlayTimeline, AutoplayOfEveryGeneratedChartIsAllPerfect) {
    const std::string charts = std::string(QV_TEST_RESOURCE_DIR) + "/assets/chart/";
    const std::vector<std::string> ids = test::chart_ids(charts);
    if (ids.empty()) GTEST_SKIP() << "generated charts not built";
    ASSERT_EQ(ids.size(), 25u);
    LogCapture quiet;
    for (const std::string& id : ids) {
        const test::ShippedSong shipped = test::read_shipped_song(charts, id);
        const auto& song = shipped.chart;
        ASSERT_TRUE(song) << id;
        const MelodyCurve& melody = shipped.melody;
        for (const char* diff : {"EZ", "HD", "IN"}) {
            SCOPED_TRACE(id + " " + diff);
            PlayField field(PlayConfig{});
            field.begin(*song, diff);
            field.resize(1920.0, 1080.0);
            field.build_slots();
            field.load_chart(&melody);
            ASSERT_FALSE(field.notes().empty());
            PlaySimulator::Options o;
            o.autoplay = true;
            o.latency = 0.02;
            PlaySimulator sim(field, o);
            ASSERT_TRUE(sim.run_to_end());
            const PlayResult r = sim.loop().result();
            const int64_t notes = static_cast<int64_t>(field.notes().size());
            EXPECT_EQ(r.perfect, notes);
            EXPECT_EQ(r.score, 1000000);
            EXPECT_EQ(r.acc, 100.0);
            EXPECT_EQ(r.max_combo, notes);
            EXPECT_EQ(sim.loop().tally().combo(), notes);
            EXPECT_TRUE(r.ap);
            EXPECT_TRUE(r.fc);
            EXPECT_EQ(r.rank, "Λ");
        }
    }
}

}  // namespace
}  // namespace qv
