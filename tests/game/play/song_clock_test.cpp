#include "game/play/song_clock.h"

#include <gtest/gtest.h>

#include "game/play/fake_audio_clock.h"

namespace qv {
namespace {

TEST(SongClock, NegativeFirstReadingsLeaveTheClockAtZero) {
    FakeAudioClock audio;
    audio.start_usec = 1000000;
    audio.now = 1000000;
    audio.latency = 0.03;
    SongClock clock(&audio, -0.02);  // raw = elapsed - 0.05
    struct Row {
        int64_t elapsed_usec;
        double expected;
    };
    for (const Row& r : {Row{0, 0.0}, Row{20000, 0.0}, Row{49999, 0.0}, Row{50000, 0.0}, Row{70000, 0.02},
                         Row{1050000, 1.0}}) {
        audio.now = audio.start_usec + r.elapsed_usec;
        clock.update(SongClock::JUDGE_STEP);  // with music the delta is never added
        EXPECT_NEAR(clock.now(), r.expected, 1e-9) << r.elapsed_usec;
    }
}

TEST(SongClock, WithoutAStreamOnlyDeltasMoveItAndTheEndFreezesIt) {
    SongClock clock;
    for (int i = 0; i < 120; ++i) clock.update(SongClock::JUDGE_STEP);
    clock.update(0.0);
    EXPECT_NEAR(clock.now(), 1.0, 1e-12);
    clock.finish(30.0);
    EXPECT_EQ(clock.now(), 30.0);
    clock.update(SongClock::JUDGE_STEP);
    EXPECT_EQ(clock.now(), 30.0);
    clock.finish(5.0);  // never moves back
    EXPECT_EQ(clock.now(), 30.0);
}

TEST(SongClock, ViewClockCopiesThenSnapsOrFollows) {
    SongClock clock;
    clock.update(2.0);
    clock.update_view(1.0 / 60.0);  // first frame: a copy, the delta is not added
    EXPECT_EQ(clock.view_now(), 2.0);
    struct Row {
        double song_ahead;  // how far the song clock moves beyond the view clock's own advance
        double delta;
        double expected_gap;  // song - view afterwards
    };
    for (const Row& r :
         {Row{0.1, 1.0 / 60.0, 0.1 * (1.0 - 7.0 / 60.0)}, Row{0.149, 1.0 / 60.0, 0.149 * (1.0 - 7.0 / 60.0)},
          Row{0.151, 1.0 / 60.0, 0.0}, Row{-0.2, 1.0 / 60.0, 0.0}, Row{0.1, 0.5, 0.0}}) {
        SongClock c;
        c.update(10.0);
        c.update_view(0.0);
        c.update(r.delta + r.song_ahead);
        c.update_view(r.delta);
        EXPECT_NEAR(c.now() - c.view_now(), r.expected_gap, 1e-9) << r.song_ahead << " " << r.delta;
    }
}

TEST(SongClock, InputTimeFollowsTheStampWithinItsBounds) {
    FakeAudioClock audio;
    audio.start_usec = 1000000;
    audio.now = audio.start_usec + 5000000;  // 5 s in
    SongClock clock(&audio);
    clock.set_frame_delta(1.0 / 60.0);
    clock.update(0.0);
    ASSERT_NEAR(clock.now(), 5.0, 1e-9);
    struct Row {
        int64_t age_usec;  // how long before now the event happened
        double lead;
        double expected;
    };
    for (const Row& r :
         {Row{0, 0.0, 5.0}, Row{16000, 0.0, 4.984}, Row{60000, 0.0, 4.94}, Row{90000, 0.0, 4.94},
          Row{16000, 0.01, 4.974}, Row{200000, 0.01, 4.93}, Row{-50000, 0.0, 5.0}}) {
        const int64_t stamp = audio.now - r.age_usec;
        EXPECT_NEAR(clock.input_time(stamp, r.lead), r.expected, 1e-9) << r.age_usec << " " << r.lead;
    }
    // A raw time ahead of the clock (read later than the clock) is kept within the frame-based bound.
    audio.now += 500000;
    EXPECT_NEAR(clock.input_time(0), 5.0 + 0.09, 1e-9);
    clock.set_frame_delta(0.1);
    EXPECT_NEAR(clock.input_time(0), 5.0 + 0.17, 1e-9);
    // Without music: the clock minus the lead.
    SongClock silent;
    silent.update(3.0);
    EXPECT_EQ(silent.input_time(123456, 0.01), 2.99);
}

}  // namespace
}  // namespace qv
