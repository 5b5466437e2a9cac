// The frame-rate guard over synthetic frame times: warm-up, judged window, the switch to a software
// cap, the discarded window and the two outcomes; the arming conditions and frames during a change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/shell/vsync_guard.h"
#include "platform/core/log.h"

namespace qv {
namespace {

using State = VsyncGuard::State;

// Plain fields behind the port: the guard reads and writes them through lambdas that hold this. A
// Platform must therefore stay in place and outlive its guard, so each test declares it first.
struct Platform {
    bool vsync = true;
    int cap = 0;
    double refresh = 60.0;
    bool handheld = false;
    bool setting_vsync = true;
    int setting_fps = 0;
    VsyncGuard::Port port() {
        VsyncGuard::Port p;
        p.set_vsync = [this](bool on) { vsync = on; };
        p.set_max_fps = [this](int f) { cap = f; };
        p.max_fps = [this] { return cap; };
        p.refresh_rate = [this] { return refresh; };
        p.is_handheld = [this] { return handheld; };
        p.setting_vsync = [this] { return setting_vsync; };
        p.setting_fps = [this] { return setting_fps; };
        return p;
    }
};

// Feeds frames at `fps_before` until the guard switches, then at `fps_after`, for `seconds` in all.
void feed(VsyncGuard& g, double fps_before, double fps_after, double seconds) {
    double t = 0;
    while (t < seconds) {
        // switched() is read again for each frame, so the rate changes on the very next frame
        // after the guard reacts. The last frame may carry t past seconds by less than one dt.
        const double dt = 1.0 / (g.switched() ? fps_after : fps_before);
        g.tick(dt, false);
        t += dt;
    }
}

struct GuardCase {
    const char* name;
    double refresh;
    double fps_before, fps_after;
    State end;
    bool vsync;
    int cap;
    const char* warning;  // a fragment of the one warning, or "" for none
};

// Six seconds cover the four windows a switching guard needs, so each row is judged on its final
// state. A cap that holds stays at the rounded refresh rate; one that does not is lowered to the
// rate measured, 50 for 50 frames a second, but no lower than 30: 25 measured gives 30.
TEST(VsyncGuard, SyntheticFrameTimeTable) {
    const std::vector<GuardCase> cases = {
        {"steady 60 at 60 Hz", 60, 60, 60, State::DONE, true, 0, ""},
        {"45 with vsync, then 58 capped", 60, 45, 58, State::DONE, false, 60, "软件帧率上限 60 FPS"},
        {"45 with vsync, then 50 capped", 60, 45, 50, State::DONE, false, 50, "已锁定到 50 FPS"},
        {"45, then 25: the floor", 60, 45, 25, State::DONE, false, 30, "已锁定到 30 FPS"},
        {"59.94 Hz rounds to 60", 59.94, 45, 59.9, State::DONE, false, 60, "软件帧率上限 60 FPS"},
        {"144 Hz steady", 144, 144, 144, State::DONE, true, 0, ""},
        {"a screen below 30 Hz counts as 60", 24, 24, 60, State::DONE, false, 60, "软件帧率上限 60 FPS"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(c.name);
        Platform p;
        p.refresh = c.refresh;
        VsyncGuard g(p.port());
        LogCapture log;
        g.init(false);
        EXPECT_EQ(g.state(), State::WARMUP);
        feed(g, c.fps_before, c.fps_after, 6.0);
        EXPECT_EQ(g.state(), c.end);
        EXPECT_EQ(p.vsync, c.vsync);
        EXPECT_EQ(p.cap, c.cap);
        if (std::string(c.warning).empty()) {
            EXPECT_EQ(log.warnings(), 0);
        } else {
            // A run that lowers the cap also logs a single line, not one for the switch and
            // another for the lock.
            EXPECT_EQ(log.warnings(), 1);
            EXPECT_TRUE(log.contains(c.warning));
        }
    }
}

// Each window lasts about a second. The feeds run a little over because a window can end only on a
// whole frame: 1.02 s at 60 frames a second is 62 frames. For the guard that switches, the order
// is warm-up, judged, discarded, judged again.
TEST(VsyncGuard, SettlesAfterTwoWindowsInSyncAndFourWhenItSwitches) {
    Platform p;
    VsyncGuard g(p.port());
    g.init(false);
    feed(g, 60, 60, 1.02);
    EXPECT_EQ(g.state(), State::SYNCED);  // the warm-up is not judged
    feed(g, 60, 60, 1.0);
    EXPECT_EQ(g.state(), State::DONE);

    Platform q;
    VsyncGuard h(q.port());
    h.init(false);
    feed(h, 45, 58, 2.03);
    EXPECT_EQ(h.state(), State::UNLOCKED);
    EXPECT_TRUE(h.ignore_next());
    feed(h, 45, 58, 1.02);
    EXPECT_EQ(h.state(), State::UNLOCKED);  // the window after the switch is discarded
    EXPECT_FALSE(h.ignore_next());
    feed(h, 45, 58, 1.0);
    EXPECT_EQ(h.state(), State::DONE);
}

TEST(VsyncGuard, LateFramesAloneBreakTheSync) {
    // 57 frames a second with 4 of them late (over 25 ms at 60 Hz): 7 % late, over the 6 % allowed.
    Platform p;
    VsyncGuard g(p.port());
    g.init(false);
    feed(g, 60, 60, 1.02);
    // 53 frames of 0.015 s and 4 of 0.05 s make 0.995 s; the little that the feed above left past
    // the warm-up completes the window. The average rate stays just above 57, so the late share
    // alone must break the sync. The two calls at the end show that both limits are inclusive.
    for (int i = 0; i < 53; ++i) g.tick(0.015, false);
    for (int i = 0; i < 4; ++i) g.tick(0.05, false);
    EXPECT_EQ(g.state(), State::UNLOCKED);
    EXPECT_TRUE(g.sync_ok(57.0, 0.06));
    EXPECT_FALSE(g.sync_ok(56.9, 0.0));
}

// Each row breaks one arming condition. Thirty frames a second for five seconds would make a
// running guard switch, so an untouched vsync and cap prove that it never armed.
TEST(VsyncGuard, StaysIdleWhenItMustNotRun) {
    struct Case {
        const char* name;
        bool handheld, setting_vsync;
        int setting_fps;
        bool novsync;
    };
    for (const Case& c : std::vector<Case>{{"handheld", true, true, 0, false},
                                           {"fps 60", false, true, 60, false},
                                           {"fps 144", false, true, 144, false},
                                           {"vsync off", false, false, 0, false},
                                           {"QV_NOVSYNC", false, true, 0, true}}) {
        SCOPED_TRACE(c.name);
        Platform p;
        p.handheld = c.handheld;
        p.setting_vsync = c.setting_vsync;
        p.setting_fps = c.setting_fps;
        VsyncGuard g(p.port());
        g.init(c.novsync);
        feed(g, 30, 30, 5.0);
        EXPECT_EQ(g.state(), State::IDLE);
        EXPECT_TRUE(p.vsync);
        EXPECT_EQ(p.cap, 0);
        g.rearm();  // the re-arm does not look at QV_NOVSYNC
        EXPECT_EQ(g.state(), c.novsync ? State::WARMUP : State::IDLE);
    }
}

// Each run of 50 frames lasts 0.83 s, less than a window, but both together would pass the end of
// the warm-up. The frame fed with true empties the window and is not counted itself.
TEST(VsyncGuard, FramesDuringAChangeCountNowhere) {
    Platform p;
    VsyncGuard g(p.port());
    g.init(false);
    for (int i = 0; i < 50; ++i) g.tick(1.0 / 60, false);
    g.tick(1.0 / 60, true);
    EXPECT_EQ(g.window_frames(), 0);
    EXPECT_EQ(g.window_time(), 0.0);
    for (int i = 0; i < 50; ++i) g.tick(1.0 / 60, false);
    EXPECT_EQ(g.state(), State::WARMUP);  // the window started again after the change
}

// A finished guard starts over on rearm(), but once switched() is true the same call leaves it at
// DONE. The ASSERTs make sure each rearm() starts from the state it is meant to test.
TEST(VsyncGuard, ReArmsAfterAPlayUnlessItEverSwitched) {
    Platform p;
    VsyncGuard g(p.port());
    g.init(false);
    feed(g, 60, 60, 2.1);
    ASSERT_EQ(g.state(), State::DONE);
    g.rearm();
    EXPECT_EQ(g.state(), State::WARMUP);
    feed(g, 45, 58, 5.0);
    ASSERT_TRUE(g.switched());
    g.rearm();
    EXPECT_EQ(g.state(), State::DONE);  // never again in this run
}

}  // namespace
}  // namespace qv
