// The player robot in the touch layout: the game with "--mobile-layout" at the simulated sizes, the
// mouse standing in for a finger. A slide scrolls the sector rail; taps pick a star, a difficulty
// card and PLAY; in play a hold, a drag and a flick go over the lanes, the play reads each as what
// it is and goes on; the pause menu leads back to the map.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "player.h"
#include "support/scratch_dir.h"
#include "walk_steps.h"

namespace qv::robot {
namespace {

struct TouchSize {
    const char* name;
    const char* sim;  // QV_SIM_SIZE; empty for the default 1600 x 720
    int window_w, window_h;
};

void PrintTo(const TouchSize& s, std::ostream* os) {
    *os << s.name;
}

constexpr int SCREEN_W = 2560, SCREEN_H = 1440;  // the X screen: room for the largest size

class RobotTouchWalk : public ::testing::TestWithParam<TouchSize> {};

TEST_P(RobotTouchWalk, TapsPickTheSongAndGesturesPlay) {
    const TouchSize& size = GetParam();
    test::ScratchDir dir(std::string("robot_touch_") + size.name);
    Player p(SCREEN_W, SCREEN_H, dir.path(), shots_dir(std::string("touch_") + size.name));
    if (!p.x_ok()) GTEST_SKIP() << "no Xvfb with XTest";
    std::map<std::string, std::string> env = {{"QV_ROBOT_TIME_SCALE", "2"}, {"LANG", "en_US.UTF-8"}};
    if (*size.sim) env["QV_SIM_SIZE"] = size.sim;
    ASSERT_TRUE(p.launch({"--mobile-layout"}, env));
    first_launch(p, "", false);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(p.window().size.x, size.window_w, 2);
    EXPECT_NEAR(p.window().size.y, size.window_h, 2);
    // Wholly on the screen: the window opens centred for a smaller size before it takes the simulated
    // one, and a part past the screen's edge is out of the player's reach (Quit, the score).
    const Rect2 placed = p.window();
    EXPECT_TRUE(placed.position.x >= 0 && placed.position.y >= 0 && placed.end().x <= SCREEN_W &&
                placed.end().y <= SCREEN_H)
        << placed.position.x << "," << placed.position.y;
    // The rail's tiles are there and inside the window.
    const Snapshot menu = p.until([](const Snapshot& s) { return s.screen == "menu" && !s.busy; }, 10);
    ASSERT_TRUE(menu.valid) << p.describe();
    const Rect2 win{{0, 0}, p.window().size};
    const auto tiles = menu.all(at("RailTile"));
    EXPECT_FALSE(tiles.empty()) << p.describe();
    for (const Drawn* t : tiles) EXPECT_LE(t->rect.end().y, win.end().y) << t->path;
    // A finger slid along the rail from the selected song's tile (centred in it) scrolls the rail
    // and picks no song.
    // Taken once the rail's intro and its glide to the selected tile are over (two reports agree)
    // and the new-or-returning prompt, which takes the pointer while it fades, has gone.
    ASSERT_GE(menu.selected_song, 0);
    const auto grip = static_cast<size_t>(menu.selected_song);
    float last_x = -1e9f;
    const Snapshot still = p.until(
        [&](const Snapshot& x) {
            const auto now = x.all(at("RailTile"));
            if (now.size() != tiles.size() || grip >= now.size() || x.find(at("OnboardingPrompt")))
                return false;
            const float here = now[grip]->rect.position.x;
            const bool same = std::fabs(here - last_x) < 0.5f;
            last_x = here;
            return same && !x.busy;
        },
        10);
    ASSERT_TRUE(still.valid) << p.describe();
    const Rect2 grip_rect = still.all(at("RailTile"))[grip]->rect;
    const Vec2 from = grip_rect.center();
    ASSERT_TRUE(win.has_point(from)) << "the selected tile is on the screen";
    const float grip_x = grip_rect.position.x;
    const std::string picked = still.selected_id;
    p.x().drag(p.to_root(from), p.to_root(from - Vec2(win.size.x * 0.15f, 0)), 12);
    const Snapshot slid = p.until(
        [&](const Snapshot& x) {
            const auto now = x.all(at("RailTile"));
            return now.size() == tiles.size() && now[grip]->rect.position.x < grip_x - 40.0f;
        },
        5);
    EXPECT_TRUE(slid.valid) << "the rail follows the slide";
    EXPECT_EQ(p.snap().selected_id, picked) << "a slide is no tap";

    start_song(p);  // a tap on the star, on the HD then the EZ card, on PLAY
    if (HasFatalFailure()) return;
    // Over the lanes, under the middle of the window: a hold, a drag across and a flick upwards, each
    // seen by the play as the press it is.
    const Vec2 size_px = p.window().size;
    const Vec2 mid{size_px.x * 0.5f, size_px.y * 0.66f};
    // The screen change swallows the pointer until its reveal has ended, as it would a finger's.
    const Snapshot before = p.until([](const Snapshot& x) { return !x.busy; }, 5);
    ASSERT_TRUE(before.valid) << "the change to the play ends";
    p.shot("play");  // the play revealed, not the dark frame behind the change's fade
    const int presses = before.pointer.count;
    auto press_done = [&](int n) {
        // Generous: on a loaded machine the game may be seconds behind the X server.
        return p.until([&](const Snapshot& x) { return x.pointer.count == presses + n && !x.pointer.live; },
                       10);
    };
    p.x().move(p.to_root(mid));
    p.x().button(true);
    // Held 0.6 s from when the play has the press, however far behind the X server it runs.
    const Snapshot pressed =
        p.until([&](const Snapshot& x) { return x.pointer.count == presses + 1 && x.pointer.live; }, 10);
    EXPECT_TRUE(pressed.valid) << "the play holds the press";
    Player::sleep(0.6);
    p.x().button(false);
    const Snapshot hold = press_done(1);
    ASSERT_TRUE(hold.valid) << "the hold reached the play";
    EXPECT_GT(hold.pointer.up_at - hold.pointer.down_at, 0.4)
        << "held for 0.6 s, twice as fast on the song clock";
    EXPECT_FALSE(hold.pointer.flick);
    EXPECT_LT(hold.pointer.last.distance_to(hold.pointer.press), 2.0f);
    p.x().drag(p.to_root(mid - Vec2(size_px.x * 0.2f, 0)), p.to_root(mid + Vec2(size_px.x * 0.2f, 0)), 24);
    const Snapshot drag = press_done(2);
    ASSERT_TRUE(drag.valid) << "the drag reached the play";
    const Vec2 across = drag.pointer.last - drag.pointer.press;
    EXPECT_GT(across.x, 100.0f) << "the drag went from left to right";
    EXPECT_LT(std::fabs(across.y), 2.0f);
    p.x().drag(p.to_root(mid), p.to_root(mid + Vec2(0, -size_px.y * 0.2f)), 3);
    const Snapshot flick = press_done(3);
    ASSERT_TRUE(flick.valid) << "the flick reached the play";
    EXPECT_TRUE(flick.pointer.flick) << "peak " << flick.pointer.peak_speed << " px/s";
    EXPECT_LT(flick.pointer.last.y, flick.pointer.press.y - 50.0f) << "upwards";
    Player::sleep(1.0);
    const Snapshot after = p.snap();
    EXPECT_TRUE(after.in_play) << p.describe();
    EXPECT_GT(after.song, before.song) << "the play goes on after the gestures";
    // Paused, back to the star map, and out by the menu's Quit: the whole song is the desktop walk's.
    p.x().tap("Escape");
    ASSERT_TRUE(p.until([](const Snapshot& x) { return x.paused; }, 5).valid) << p.describe();
    Player::sleep(0.5);  // the overlay fades and grows in over 0.36 s; the picture is of it shown
    p.shot("pause");
    ASSERT_TRUE(p.click(at("PauseOverlay", "Star map"))) << p.describe();
    ASSERT_TRUE(p.until([](const Snapshot& x) { return x.screen == "menu" && !x.busy; }, 10).valid);
    EXPECT_TRUE(no_failure_screen(p));
    ASSERT_TRUE(p.click(named("menu.quit")));
    EXPECT_EQ(p.run().wait(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RobotTouchWalk,
                         ::testing::Values(TouchSize{"1600x720", "", 1600, 720},
                                           TouchSize{"1280x720", "1280x720", 1280, 720},
                                           TouchSize{"2400x1080", "2400x1080", 2400, 1080}),
                         [](const auto& info) { return std::string("s") + info.param.name; });

}  // namespace
}  // namespace qv::robot
