/*
 * Runs PlayField as a whole, from choosing a difficulty to notes with slots, a timed stage and
 * grading windows. The tests call begin(), then build_slots(), then load_chart(), with resize() in
 * between where the canvas matters. The chart prepared by the last call sets the slot motions and
 * may lengthen the song. No host for note views is given, so the field has to work without a pool.
 */
#include "game/play/play_field.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace qv {
namespace {

ChartNote tap(double t, double lane = 0.0) {
    ChartNote n;
    n.t = t;
    n.lane = lane;
    return n;
}

// The song lasts 30 s although its last note is at 40 s, so loading has to raise the duration.
SongChart song_with(std::vector<std::string> keys) {
    SongChart s;
    s.bpm = 120.0;
    s.duration = 30.0;
    for (const std::string& k : keys) {
        DifficultyChart d;
        d.lines = 2;
        d.notes = {tap(1.0), tap(2.0, 0.4), tap(40.0)};
        LineEvent calm, split;
        split.t = 1.5;
        split.split = 1;
        d.events = {calm, split};
        // Appended after the note at 40 s, so the list is out of order and loading has to sort it.
        // It also makes "HD" recognisable by its fourth note.
        if (k == "HD") d.notes.push_back(tap(3.0));
        s.difficulties.emplace_back(k, d);
    }
    return s;
}

TEST(PlayField, BeginPicksTheDifficultyOrFallsBackToHD) {
    PlayConfig config;
    const SongChart song = song_with({"EZ", "HD"});
    struct Case {
        const char* asked;
        const char* used;
        size_t notes;
    };
    for (const Case& c : {Case{"EZ", "EZ", 3}, Case{"IN", "HD", 4}, Case{"HD", "HD", 4}}) {
        PlayField f(config);
        f.begin(song, c.asked);
        f.build_slots();
        f.load_chart(nullptr);
        EXPECT_EQ(f.difficulty(), c.used);
        EXPECT_EQ(f.notes().size(), c.notes);
        EXPECT_EQ(f.max_slots(), 2);
    }
    PlayField none(config);
    // The field falls back to the default first note time and keeps the 30 s of the song, as there
    // is no note to extend it.
    none.begin(song_with({"EZ"}), "IN");  // no "HD" either: a play without notes
    none.build_slots();
    none.load_chart(nullptr);
    EXPECT_TRUE(none.notes().empty());
    EXPECT_EQ(none.chart().first_note_time(), 2.0);
    EXPECT_EQ(none.duration(), 30.0);
}

TEST(PlayField, LoadChartDrivesTheSlotsAndTheDuration) {
    PlayConfig config;
    PlayField f(config);
    f.begin(song_with({"HD"}), "HD");
    EXPECT_DOUBLE_EQ(f.layout().approach_time(), 1.5 / 1.1);
    EXPECT_EQ(f.seconds_per_beat(), 0.5);
    f.build_slots();
    f.load_chart(nullptr);
    EXPECT_EQ(f.duration(), 42.0);  // raised to the last note + 2 s
    // The chart has two lines and a split event, which opens all three slots.
    EXPECT_EQ(f.chart().allowed_slots().count, 3);
    EXPECT_EQ(f.slots().motion(PlayNote::SLOT_UP).events().size(), 2u);
    // Leaves 2.5 s after the split at 1.5 s, about 150 frames, for the opacities to settle.
    for (double t = 0.0; t < 4.0; t += 1.0 / 60.0) f.slots().update(t, 1.0 / 60.0, 0.4);
    EXPECT_NEAR(f.slots().alpha(PlayNote::SLOT_UP), 0.62, 1e-3);  // split from 1.5 s on
    EXPECT_NEAR(f.slots().alpha(PlayNote::SLOT_MID), 0.0, 1e-3);
    EXPECT_EQ(f.notes()[0].slot, PlayNote::SLOT_MID);  // before the split
    EXPECT_EQ(f.notes()[1].slot, PlayNote::SLOT_UP);
    // Sorted, the third note is the one at 3.0 s, the second in the split segment, so it takes LOW
    // after UP.
    EXPECT_EQ(f.notes()[2].slot, PlayNote::SLOT_LOW);
    EXPECT_EQ(f.melody_log_line("song_a"),
              R"(MELODY song=song_a notes=4 melody=0 lanes={"0.0": 3, "0.4": 1})");
}

TEST(PlayField, WindowsFollowTheConfig) {
    PlayConfig config;
    config.assist_delta = 0.02;
    config.touch = true;
    PlayField f(config);
    // The window is summed in float and only then widened, so the expected value does the same;
    // 0.185 written as a double would differ.
    EXPECT_DOUBLE_EQ(f.good_window(NoteKind::Drag), static_cast<double>(0.18f + 0.005f) + 0.02);
    EXPECT_EQ(f.grade_time(0.07, NoteKind::Tap), 0);  // 0.048 + 0.005 + 0.02
    EXPECT_EQ(f.hit_radius(NoteKind::Flick), 172.0 * 1.25);
    config.assist_delta = -0.015;
    config.note_speed = 2.0;
    f.apply_config(config);
    // The tap window shrinks to 0.048 + 0.005 - 0.015 = 0.038 s, and the same 0.07 s drops to the
    // next grade.
    EXPECT_EQ(f.grade_time(0.07, NoteKind::Tap), 1);
    // The new speed takes effect at once, without another begin(): 1.5 / 2.0 = 0.75.
    EXPECT_DOUBLE_EQ(f.layout().approach_time(), 0.75);
}

TEST(PlayField, ResizeMovesTheStageAndWithoutAHostThereAreNoViews) {
    PlayConfig config;
    config.touch = true;
    PlayField f(config);
    f.begin(song_with({"HD"}), "HD");
    // Comes before build_slots(), so the slots are built for the new canvas; the root must show
    // its scale and height.
    f.resize(1280, 720);
    f.build_slots();
    f.load_chart(nullptr);
    EXPECT_EQ(f.slots().root().scale, 1280.0 / 1920.0);
    EXPECT_DOUBLE_EQ(f.slots().root().position.y, 745.0 * 720 / 1080);
    EXPECT_EQ(f.pool(), nullptr);
    EXPECT_EQ(f.ensure_note_view(f.notes()[0]), nullptr);
    // Releasing a note that never had a view must do nothing when there is no pool.
    f.release_note_view(f.notes()[0]);
}

}  // namespace
}  // namespace qv
