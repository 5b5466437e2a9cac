// The play driven end to end through the simulator: clocks, latency, end of song, automatic play.
#include "game/play/play_simulator.h"

#include <gtest/gtest.h>

#include "game/data/lane_math.h"
#include "play_fixture.h"

namespace qv {
namespace {

using test::make_field;
using test::note;

// Returns the first match in log order, or null when there is none. The pointer refers into the
// log itself, so it must not be used after the log changes.
const PlayEvent* find_event(const std::vector<PlayEvent>& log, PlayEventKind kind, int note_index) {
    for (const PlayEvent& e : log)
        if (e.kind == kind && e.note == note_index) return &e;
    return nullptr;
}

TEST(PlaySimulator, KeyStampedAtSongTimeIsJudgedAtThatTimeHoweverLateItArrives) {
    for (double late : {0.0, 0.001, 0.008, 0.016}) {
        for (double latency : {0.0, 0.045}) {
            SCOPED_TRACE(::testing::Message() << "late " << late << " latency " << latency);
            auto field = make_field({note("tap", 2.0)});
            PlaySimulator::Options o;
            o.latency = latency;
            o.keep_events = true;
            PlaySimulator sim(*field, o);
            // The column is read from the prepared note, because the preparation may move a note
            // away from the lane it was written with.
            const int column = lane_column(field->notes()[0].lane);
            // 0.0437 s sits just inside the best grade, whose limit is 0.048 s. If the 0.008 s
            // delivery delay leaked into the judgement, the delta would be 0.0517 and the grade
            // would drop to 1.
            sim.key(column, true, 2.0 + 0.0437, late);
            sim.key(column, false, 2.1, late);
            sim.run_until_song(2.5);
            const PlayEvent* hit = find_event(sim.log(), PlayEventKind::Hit, 0);
            ASSERT_NE(hit, nullptr);
            EXPECT_NEAR(hit->delta, 0.0437, 1e-6);
            EXPECT_EQ(hit->grade, 0);
        }
    }
}

TEST(PlaySimulator, WithoutAStreamTheClockStepsAndTheFallbackEndsThePlay) {
    // The hold ends at 29.5 + 5.0 = 34.5, past the 30 s given for the song, so the duration has to
    // grow or the play would end in the middle of the hold.
    auto field = make_field({note("tap", 1.0), note("hold", 29.5, 0.0, 5.0)}, {}, nullptr, 30.0);
    PlaySimulator::Options o;
    o.music = false;
    o.keep_events = true;
    PlaySimulator sim(*field, o);
    const double duration = sim.loop().duration();
    ASSERT_GE(duration, 34.5);  // raised by the last note's end
    sim.run_frame();
    EXPECT_NEAR(sim.loop().clock().now(), 2 * SongClock::JUDGE_STEP, 1e-12);  // two steps per 1/60 tick
    while (!sim.loop().ending()) sim.run_frame();
    const double at_end = sim.loop().clock().now();
    EXPECT_GE(at_end, duration);
    // The fallback fired in the first frame whose clock reached duration + 0.35.
    EXPECT_EQ(sim.loop().tally().resolved_notes(), 2);
    // No key is ever pressed, so both notes resolve as grade 3, a miss.
    EXPECT_EQ(sim.loop().tally().count(3), 2);
    sim.run_frame();
    EXPECT_EQ(sim.loop().clock().now(), at_end);  // frozen
}

TEST(PlaySimulator, EndFallbackTriggersAtDurationPlusMargin) {
    auto field = make_field({note("tap", 1.0)}, {}, nullptr, 10.0);
    PlaySimulator::Options o;
    o.music = false;
    PlaySimulator sim(*field, o);
    double before = 0.0;
    while (!sim.loop().ending()) {
        // Read before each frame, so after the loop it holds the clock as it stood going into the
        // frame that ended the play. A frame advances two judge steps, so this reading must lie
        // less than the margin but within two steps of it. For a duration of 10 and a margin of
        // 0.35 that is about 10.333 to 10.35.
        before = sim.loop().clock().now();
        sim.run_frame();
    }
    EXPECT_LT(before, sim.loop().duration() + PlayLoop::END_FALLBACK);
    EXPECT_GE(before, sim.loop().duration() + PlayLoop::END_FALLBACK - 2 * SongClock::JUDGE_STEP - 1e-9);
}

TEST(PlaySimulator, MusicEndingEarlySettlesTheRestQuietly) {
    auto field = make_field({note("tap", 1.0), note("tap", 8.0), note("hold", 9.0, 0.0, 1.0)});
    PlaySimulator::Options o;
    // The stream stops at 5.0 s, after the first tap but before the tap at 8.0 and the hold at
    // 9.0, so even automatic play cannot reach those two.
    o.stream_length = 5.0;
    o.autoplay = true;
    o.keep_events = true;
    PlaySimulator sim(*field, o);
    ASSERT_TRUE(sim.run_to_end(20.0));
    const PlayResult r = sim.loop().result();
    EXPECT_EQ(r.perfect, 1);
    // Notes settled by the early end still count as misses and rule out fc; only their feedback is
    // held back, as the loop below checks.
    EXPECT_EQ(r.miss, 2);
    EXPECT_FALSE(r.fc);
    for (const PlayEvent& e : sim.log())
        if (e.kind == PlayEventKind::Miss) {
            EXPECT_TRUE(e.quiet);
            EXPECT_FALSE(e.combo_break_sound);
        }
}

}  // namespace
}  // namespace qv
