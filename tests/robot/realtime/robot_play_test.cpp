// The player robot's one real-time play, alone on the machine: a key's time stamp is taken when the
// game reads its events once a frame, so a machine busy with other tests would blur the judgement
// this checks. About 70 s: the start-up chain, then two stretches of a song in real time.
#include <gtest/gtest.h>

#include "../key_player.h"
#include "../player.h"
#include "../walk_steps.h"
#include "support/scratch_dir.h"

namespace qv::robot {
namespace {

// The one real-time play: the song clock is the music's, unscaled. A stretch of the EZ chart pressed on
// time comes out nearly all Perfect; the same pressed 60 ms late, mostly Great. Each stretch ends
// through the pause menu's way back to the star map.
TEST(RobotPlay, KeysOnTheSongClockJudgeOnTimeAndLate) {
    test::ScratchDir dir("robot_play");
    Player p(1920, 1080, dir.path(), shots_dir("play"));
    if (!p.x_ok()) GTEST_SKIP() << "no Xvfb with XTest";
    ASSERT_TRUE(p.launch({}, {{"LANG", "en_US.UTF-8"}}));
    first_launch(p, "", false);
    if (HasFatalFailure()) return;
    struct Stretch {
        double late;
        const char* name;
    };
    for (const Stretch& st : {Stretch{0.0, "on_time"}, Stretch{0.060, "late"}}) {
        SCOPED_TRACE(st.name);
        start_song(p);
        if (HasFatalFailure()) return;
        KeyPlay keys;
        keys.late = st.late;
        keys.until_song = 30.0;
        play_by_keys(p, keys, 60);
        // Paused at once: the notes after the stretch are neither pressed nor missed yet.
        Player::sleep(0.1);
        p.x().tap("Escape");
        const Snapshot s = p.until([](const Snapshot& x) { return x.paused; }, 5);
        ASSERT_TRUE(s.valid);
        const int judged = s.tally[0] + s.tally[1] + s.tally[2] + s.tally[3];
        ASSERT_GT(judged, 10) << st.name;
        p.shot(st.name);
        if (st.late == 0.0) {
            EXPECT_GE(s.tally[0], 0.95 * judged) << "perfect " << s.tally[0] << " of " << judged;
        } else {
            EXPECT_GT(s.tally[1], judged / 2) << "great " << s.tally[1] << " of " << judged;
        }
        ASSERT_TRUE(p.click(at("PauseOverlay", "Star map"))) << p.describe();
        ASSERT_TRUE(p.until([](const Snapshot& x) { return x.screen == "menu" && !x.busy; }, 10).valid);
    }
    EXPECT_TRUE(no_failure_screen(p));
    ASSERT_TRUE(p.click(named("menu.quit")));
    EXPECT_EQ(p.run().wait(10), 0);
}

}  // namespace
}  // namespace qv::robot
