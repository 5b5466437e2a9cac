// Adaptive quality: steady frame times against the three budgets, short windows, record mode, the
// song-time start and hitches that do not count.
#include "game/screens/shell/quality_monitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace qv {
namespace {

// What one simulated run did. Steps in the third and sixth window give steps_at_window {3, 6} and
// final_step 2.
struct Outcome {
    std::vector<int> steps_at_window;  // the judged window (1-based) at which each step came
    int final_step = 0;
    bool active = true;
};

// Feeds an armed monitor with equal frames, moving the song clock by the same amount. The window
// number is read after sample(), so it already counts the window that brought the step.
Outcome play(double frame, double seconds, bool record = false, double start_song = 0.0) {
    QualityMonitor q;
    q.arm();
    Outcome r;
    double song = start_song;
    for (double t = 0.0; t < seconds; t += frame) {
        song += frame;
        const int step = q.sample(frame, song, record);
        if (step > 0) r.steps_at_window.push_back(q.windows_judged());
    }
    r.final_step = q.step();
    r.active = q.active();
    return r;
}

TEST(QualityMonitorTest, SteadyFrameTimesStepAsTheBudgetsSay) {
    struct Case {
        const char* name;
        double frame;
        std::vector<int> windows;
        int step;
        bool active;
    };
    const Case cases[] = {
        {"25 ms: glow, then backdrop, then within 26 ms", 0.025, {3, 6}, 2, true},
        {"30 ms: all three steps, then the monitor stops", 0.030, {3, 6, 9}, 3, false},
        {"16.7 ms: nothing", 1.0 / 60.0, {}, 0, true},
        {"20 ms: only the first step (21.5 ms holds after it)", 0.020, {3}, 1, true},
        {"110 ms: a 2 s window holds fewer than 20 frames, so never bad", 0.11, {}, 0, true},
    };
    for (const Case& c : cases) {
        // 6 s of song before sampling starts, fourteen windows of 2 s and half a second to spare.
        // Three steps need nine windows, so the 25 ms case has eight more after its second step in
        // which to show that it stays there.
        const Outcome r = play(c.frame, 6.0 + 2.0 * 14 + 0.5);
        EXPECT_EQ(r.steps_at_window, c.windows) << c.name;
        EXPECT_EQ(r.final_step, c.step) << c.name;
        EXPECT_EQ(r.active, c.active) << c.name;
    }
}

// Sampling starts at 6 s and a step takes three bad windows of 2 s: 6 + 3 * 2 = 12. At 0.03 s a
// window fills after 67 frames, 2.01 s, so the step comes near 12.03 s, within the upper bound.
TEST(QualityMonitorTest, FirstStepComesNoEarlierThanTwelveSecondsOfSong) {
    QualityMonitor q;
    q.arm();
    double song = 0.0;
    // Stays negative if no step comes within 40 s, which fails the first check below.
    double first = -1.0;
    while (song < 40.0 && first < 0.0) {
        song += 0.03;
        if (q.sample(0.03, song, false) == 1) first = song;
    }
    EXPECT_GE(first, 12.0 - 1e-6);
    EXPECT_LT(first, 12.2);
}

TEST(QualityMonitorTest, RecordModeAndAnUnarmedMonitorNeverSample) {
    EXPECT_EQ(play(0.05, 40.0, true).final_step, 0);
    QualityMonitor q;
    // 100 s of slow frames, all past the 6 s start: only the missing arm() keeps them from
    // counting.
    for (int i = 0; i < 2000; ++i) EXPECT_EQ(q.sample(0.05, 10.0 + i * 0.05, false), 0);
    EXPECT_EQ(q.windows_judged(), 0);
}

TEST(QualityMonitorTest, HitchesAreLeftOutWhileSteadyFramesAreTheMajority) {
    // 70 % steady frames at 10 ms and 30 % hitches of 0.5 s: the median is of the steady ones.
    std::vector<double> w;
    for (int i = 0; i < 70; ++i) w.push_back(0.010);
    for (int i = 0; i < 30; ++i) w.push_back(0.5);
    std::vector<double> scratch;
    EXPECT_NEAR(QualityMonitor::window_median_ms(w, scratch), 10.0, 1e-9);
    // Under 60 % steady: all samples count, and the median is a hitch.
    std::vector<double> v;
    for (int i = 0; i < 50; ++i) v.push_back(0.010);
    for (int i = 0; i < 50; ++i) v.push_back(0.5);
    // With 50 samples of each, the upper of the two middle ones is taken; their mean would be 255.
    EXPECT_NEAR(QualityMonitor::window_median_ms(v, scratch), 500.0, 1e-9);
    std::vector<double> empty;
    // The scratch buffer has been through two calls by now, and an empty window must still give 0
    // rather than a value from them.
    EXPECT_EQ(QualityMonitor::window_median_ms(empty, scratch), 0.0);
}

TEST(QualityMonitorTest, AGoodWindowResetsTheBadCount) {
    QualityMonitor q;
    q.arm();
    // Past the 6 s start, so each call of the lambda below fills one window from its first frame.
    double song = 7.0;
    auto window = [&](double frame) {
        // The small margin stops rounding from adding a 201st frame when 200 steps of 0.010 sum to
        // just under 2.
        for (double t = 0.0; t < 2.0 - 1e-9; t += frame) {
            song += frame;
            q.sample(frame, song, false);
        }
    };
    window(0.03);
    window(0.03);
    EXPECT_EQ(q.bad_windows(), 2);
    window(0.010);
    EXPECT_EQ(q.bad_windows(), 0);
    window(0.03);
    window(0.03);
    // Four of the five windows were bad, but no three in a row.
    EXPECT_EQ(q.step(), 0);
}

}  // namespace
}  // namespace qv
