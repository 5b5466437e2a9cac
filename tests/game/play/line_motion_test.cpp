/*
 * Checks how a line's pose at a given time comes from its timed events plus drift and sway. An
 * event is a target: x and curve ease so as to arrive at the event's own time, while split
 * switches there at once. After configure sets the events and the drift, state_at fills a
 * LineState and moves a cursor through the events. The cursor must not show in the results,
 * whatever order the times are asked in.
 */
#include "game/play/line_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/rng.h"

namespace qv {
namespace {

// Leaves y and rot at their defaults; line -1 addresses all lines.
LineEvent ev(double t, double x, double dur = 0.0, int split = 0, double curve = 0.0, int line = -1) {
    LineEvent e;
    e.t = t;
    e.x = x;
    e.dur = dur;
    e.split = split;
    e.curve = curve;
    e.line = line;
    return e;
}

// A motion without drift or sway, so the eased event values show on their own.
LineMotion still(std::vector<LineEvent> events) {
    LineMotion m;
    m.configure(std::move(events), {0, 0}, {0, 0}, {0, 0}, 0.0);
    return m;
}

double x_at(LineMotion& m, double t) {
    LineState s;
    return m.state_at(t, s).x;
}

TEST(LineMotion, Smoothstep) {
    EXPECT_EQ(LineMotion::smooth(0.0), 0.0);
    EXPECT_EQ(LineMotion::smooth(0.5), 0.5);
    EXPECT_EQ(LineMotion::smooth(1.0), 1.0);
    // The curve is 3t^2 - 2t^3, here 0.1875 - 0.03125.
    EXPECT_DOUBLE_EQ(LineMotion::smooth(0.25), 0.15625);
}

TEST(LineMotion, EasesOverTheSpanBeforeTheNextEvent) {
    struct Case {
        double dur;  // of the second event
        double t;
        double x;
    };
    // The move goes from 0 at 4 s to 200 at 10 s. With dur 0.5 it starts at 9.5, so 9.625 is a
    // quarter of the way; without a dur it fills the gap, and 5.5 is a quarter of the way. A dur
    // of 8 would start at 2 s, before the first event, so it is cut to the gap.
    const Case cases[] = {
        {0.5, 0.0, 0.0},
        {0.5, 4.0, 0.0},
        {0.5, 9.5, 0.0},
        {0.5, 9.75, 100.0},
        {0.5, 9.625, 200.0 * LineMotion::smooth(0.25)},
        {0.5, 10.0, 200.0},
        {0.5, 30.0, 200.0},  // held after the last event
        {0.0, 7.0, 100.0},
        {0.0, 5.5, 200.0 * LineMotion::smooth(0.25)},  // no dur: the whole 6 s gap
        {8.0, 7.0, 100.0},
        {8.0, 4.0, 0.0},  // a dur past the gap starts at 4 s
        {0.0005, 9.0, 200.0 * LineMotion::smooth(5.0 / 6.0)},
        {0.0005, 7.0, 100.0},  // 0.001 or less: none
    };
    for (const Case& c : cases) {
        LineMotion m = still({ev(4.0, 0.0), ev(10.0, 200.0, c.dur)});
        EXPECT_NEAR(x_at(m, c.t), c.x, 1e-9) << "dur " << c.dur << " t " << c.t;
    }
}

TEST(LineMotion, SplitStepsAtTheEventWhileCurveEases) {
    // The curve eases from 3 s to 5 s, so 4 s is halfway, and at 4.999 s it is almost 100 while
    // split still holds the old value.
    LineMotion m = still({ev(0.0, 0.0, 0.0, 0, 0.0), ev(5.0, 0.0, 2.0, 1, 100.0)});
    LineState s;
    m.state_at(4.999, s);
    EXPECT_EQ(s.split, 0);
    EXPECT_GT(s.curve, 99.0);
    EXPECT_LT(s.curve, 100.0);
    m.state_at(4.0, s);
    EXPECT_EQ(s.split, 0);
    EXPECT_DOUBLE_EQ(s.curve, 50.0);
    m.state_at(5.0, s);
    EXPECT_EQ(s.split, 1);
    EXPECT_EQ(s.curve, 100.0);
}

TEST(LineMotion, NoEventsGivesOnlyDriftAndSway) {
    LineMotion m;
    m.configure({}, {26, 16}, {0.15625, 0.15625 * 0.83}, {0.0, 0.6}, 1.5);
    for (double t : {0.0, 1.3, 7.7}) {
        LineState s;
        m.state_at(t, s);
        // Exact equality works because the base position is 0 when there are no events.
        EXPECT_EQ(s.x, m.drift_x(t));
        EXPECT_EQ(s.y, m.drift_y(t));
        EXPECT_LE(std::abs(s.rot), 1.5);
        EXPECT_EQ(s.curve, 0.0);
        EXPECT_EQ(s.split, 0);
    }
}

TEST(LineMotion, DriftIsOffBelowItsThresholds) {
    LineMotion m;
    // Each axis falls below a different threshold: x by its amplitude of 0.01, y by its rate of
    // 0.0001. Either one alone must give exactly 0.
    m.configure({}, {0.01, 16}, {0.2, 0.0001}, {1, 1}, 0.0);
    EXPECT_EQ(m.drift_x(3.0), 0.0);
    EXPECT_EQ(m.drift_y(3.0), 0.0);
    m.configure({}, {26, 16}, {0.2, 0.2}, {1, 1}, 0.0);
    double peak_x = 0, peak_y = 0;
    for (double t = 0; t < 60; t += 0.01) {
        peak_x = std::max(peak_x, std::abs(m.drift_x(t)));
        peak_y = std::max(peak_y, std::abs(m.drift_y(t)));
    }
    EXPECT_LE(peak_x, 26.0);  // 0.72 + 0.28 of the amplitude at most
    EXPECT_GT(peak_x, 20.0);
    EXPECT_LE(peak_y, 16.0);
    EXPECT_GT(peak_y, 12.0);
}

// Any order of query times gives the state a fresh evaluation gives: the cursor rewinds on a jump back.
TEST(LineMotion, CursorRewindMatchesFreshEvaluation) {
    std::vector<LineEvent> events;
    for (int i = 0; i < 40; ++i) {
        // The fields repeat with several periods, so neighbouring events differ. The longest dur,
        // 2.4 s, still fits the 2.5 s gap.
        LineEvent e = ev(i * 2.5, (i % 7) * 50.0 - 150.0, (i % 3) * 1.2, i % 3, (i % 5) * 30.0 - 60.0);
        e.y = (i % 4) * 20.0;
        e.rot = (i % 6) * 5.0 - 15.0;
        events.push_back(e);
    }
    LineMotion running;
    running.configure(events, {26, 16}, {0.15, 0.12}, {1.73, 2.91}, 1.5);
    Rng rng(7);
    double t = 0.0;
    for (int i = 0; i < 2000; ++i) {
        // About one query in ten jumps anywhere, even before the first event or past the last at
        // 97.5 s; the others creep forward as frames do.
        t = rng.randi_range(0, 9) == 0 ? rng.randf_range(-5.0, 110.0) : t + rng.randf_range(0.0, 0.05);
        LineMotion fresh;
        fresh.configure(events, {26, 16}, {0.15, 0.12}, {1.73, 2.91}, 1.5);
        LineState a, b;
        running.state_at(t, a);
        fresh.state_at(t, b);
        ASSERT_EQ(a, b) << "t " << t;
    }
    LineState s;
    // Time 1.0 lies between the events at 0 and 2.5 s, so after the NaN query the cursor must
    // stand at the first event.
    running.state_at(NAN, s);
    running.state_at(1.0, s);
    EXPECT_EQ(running.cursor(), 0u);  // a broken time never leaves the cursor ahead
}

TEST(LineMotion, EventsForLine) {
    const std::vector<LineEvent> events = {ev(1, 10, 0, 0, 0, -1), ev(2, 20, 0, 0, 0, 2),
                                           ev(3, 30, 0, 0, 0, 0), ev(4, 40, 0, 0, 0, 2)};
    auto xs = [](const std::vector<LineEvent>& v) {
        std::vector<double> out;
        for (const LineEvent& e : v) out.push_back(e.x);
        return out;
    };
    EXPECT_EQ(xs(LineMotion::events_for_line(events, 0)), (std::vector<double>{10, 30}));
    EXPECT_EQ(xs(LineMotion::events_for_line(events, 1)), (std::vector<double>{10}));
    EXPECT_EQ(xs(LineMotion::events_for_line(events, 2)), (std::vector<double>{10, 20, 40}));
}

}  // namespace
}  // namespace qv
