#include "platform/input/event_stamper.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <time.h>

#include <cstdlib>

#include "platform/core/ticks.h"

// Last: the window system's headers define macros (None, ...) that clash with names above.
#include <SDL_syswm.h>

namespace qv {
namespace {

// Offsets as they are on a real machine: the monotonic clock has run for days before the program.
constexpr int64_t kOffset = 3'000'000'000'123;  // monotonic minus ticks, microseconds

uint32_t system_ms_at(int64_t ticks) {
    return static_cast<uint32_t>((ticks + kOffset) / 1000);
}

TEST(EventStamper, WindowSystemTimeNarrowsTheArrival) {
    struct Case {
        const char* what;
        int64_t happened;  // true time of the event, ticks clock
        int64_t arrival;   // when the watch saw it
        int64_t max_error;
    };
    const Case cases[] = {
        {"waited a whole frame in the queue", 1'000'000, 1'008'300, 500},
        {"arrived at once", 2'000'400, 2'000'450, 500},
        {"arrived within the same millisecond", 3'000'100, 3'000'700, 500},
        {"the counter wrapped", (int64_t{1} << 32) * 1000 - kOffset + 300,
         (int64_t{1} << 32) * 1000 - kOffset + 4'000, 500},
    };
    for (const Case& c : cases) {
        const int64_t est = EventStamper::merge_system_time(system_ms_at(c.happened), c.arrival, kOffset);
        EXPECT_LE(est, c.arrival) << c.what << ": never after it arrived";
        EXPECT_LE(std::abs(est - c.happened), c.max_error) << c.what;
    }
}

TEST(EventStamper, StampsFromAnotherClockAreNotTrusted) {
    const int64_t arrival = 5'000'000;
    const uint32_t future = system_ms_at(arrival + 20'000);
    EXPECT_EQ(EventStamper::merge_system_time(future, arrival, kOffset), arrival) << "after arrival";
    const uint32_t ancient = system_ms_at(arrival - EventStamper::MAX_SYSTEM_AGE_USEC - 10'000);
    EXPECT_EQ(EventStamper::merge_system_time(ancient, arrival, kOffset), arrival) << "far older";
    EXPECT_EQ(EventStamper::merge_system_time(12345u, arrival, kOffset), arrival) << "unrelated clock";
}

class StamperWithSdl : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_EVENTS); }
    static SDL_Event key_event(SDL_Keycode k) {
        SDL_Event ev{};
        ev.type = SDL_KEYDOWN;
        ev.key.keysym.sym = k;
        return ev;
    }
};

TEST_F(StamperWithSdl, EventsAreStampedWhenPushedNotWhenPolled) {
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    EventStamper stamper;
    int64_t pushed[3];
    for (int i = 0; i < 3; ++i) {
        // A non-input event (like the window system's raw ones) before each key.
        SDL_Event other{};
        other.type = SDL_USEREVENT;
        ASSERT_EQ(SDL_PushEvent(&other), 1);
        SDL_Event ev = key_event(SDLK_a + i);
        pushed[i] = ticks_usec();
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
        SDL_Delay(3);
    }
    SDL_Delay(10);  // the frame is busy; polling comes late
    SDL_Event ev;
    int seen = 0;
    while (SDL_PollEvent(&ev)) {
        // The window stamps every event it polls, not only input; those must not use up the
        // stamp of the key behind them.
        const int waiting = stamper.waiting();
        const int64_t s = stamper.stamp(ev);
        if (ev.type != SDL_KEYDOWN) {
            EXPECT_EQ(stamper.waiting(), waiting);
            continue;
        }
        ASSERT_LT(seen, 3);
        EXPECT_GE(s, pushed[seen]);
        // Polled 10+ ms after the last push; room left for a loaded machine.
        EXPECT_LT(s - pushed[seen], 5000) << "key " << seen << " stamped at arrival, not at the poll";
        ++seen;
    }
    EXPECT_EQ(seen, 3);
}

#if defined(SDL_VIDEO_DRIVER_X11)
TEST_F(StamperWithSdl, KeysButtonsAndMovesWaitingInTheQueueKeepTheWindowSystemsTime) {
    // The X server stamps its events on the monotonic clock in milliseconds; each SDL event comes
    // right after the raw event it was made from. A slow frame polls them all 40 ms late.
    struct Case {
        const char* what;
        int x_type;
        uint32_t sdl_type;
    };
    const Case cases[] = {
        {"key", KeyPress, SDL_KEYDOWN},
        {"button", ButtonPress, SDL_MOUSEBUTTONDOWN},
        {"pointer move", MotionNotify, SDL_MOUSEMOTION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        EventStamper stamper;
        const int64_t happened = ticks_usec() - 40'000;
        timespec ts{};
        clock_gettime(CLOCK_MONOTONIC, &ts);
        const int64_t mono_ms = static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
        SDL_SysWMmsg msg{};
        msg.subsystem = SDL_SYSWM_X11;
        msg.msg.x11.event.type = c.x_type;
        // The time field sits at the same place in the key, button and motion records.
        msg.msg.x11.event.xkey.time = static_cast<Time>(mono_ms - 40);
        SDL_Event raw{};
        raw.type = SDL_SYSWMEVENT;
        raw.syswm.msg = &msg;
        ASSERT_EQ(SDL_PushEvent(&raw), 1);
        SDL_Event ev{};
        ev.type = c.sdl_type;
        ASSERT_EQ(SDL_PushEvent(&ev), 1);
        bool seen = false;
        while (SDL_PollEvent(&ev)) {
            const int64_t s = stamper.stamp(ev);
            if (ev.type != c.sdl_type) continue;
            seen = true;
            EXPECT_LE(std::abs(s - happened), 3000) << "stamped " << (ticks_usec() - s) / 1000 << " ms ago";
        }
        EXPECT_TRUE(seen);
    }
}
#endif

TEST_F(StamperWithSdl, AnEventTheWatchNeverSawFallsBackToSdlTime) {
    EventStamper stamper;
    SDL_Event ev = key_event(SDLK_z);
    ev.common.timestamp = SDL_GetTicks();
    const int64_t s = stamper.stamp(ev);  // never pushed
    EXPECT_LE(std::abs(s - ticks_usec()), 2000);
}

TEST(EventStamper, WaitPumpingReachesTheDeadline) {
    const int64_t until = ticks_usec() + 3000;
    EventStamper::wait_pumping(until);
    EXPECT_GE(ticks_usec(), until);
}

}  // namespace
}  // namespace qv
