// The player robot: the game itself under its own Xvfb, driven only by XTest pointer and key input,
// clicking where the observer reports controls drawn. Outcomes come from what the game shows (the
// report, screenshots) and stores (the save file, boot.log, the RESULT line).
//
// The first-launch walk runs at three window sizes and plays its song at twice the speed (the time
// seam); the judgement check plays in real time, a stretch of the song, on time and 60 ms late.
// Each case needs tens of seconds of real play and UI animation; they run in parallel under ctest.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "key_player.h"
#include "player.h"
#include "support/scratch_dir.h"
#include "walk_steps.h"

namespace qv::robot {
namespace {

struct Size {
    const char* name;
    int screen_w, screen_h;
    bool maximise;  // the robot resizes the window to the whole screen, as a player maximising it
    int window_w, window_h;
};

void PrintTo(const Size& s, std::ostream* os) {
    *os << s.name;
}

class RobotWalk : public ::testing::TestWithParam<Size> {};

TEST_P(RobotWalk, FirstLaunchPlayMenusAndRestart) {
    const Size& size = GetParam();
    test::ScratchDir dir(std::string("robot_") + size.name);
    Player p(size.screen_w, size.screen_h, dir.path(), shots_dir(size.name));
    if (!p.x_ok()) GTEST_SKIP() << "no Xvfb with XTest";
    std::map<std::string, std::string> env = {{"QV_ROBOT_TIME_SCALE", "2"}, {"LANG", "en_US.UTF-8"}};
    ASSERT_TRUE(p.launch({}, env));
    if (size.maximise) {
        Player::sleep(0.5);
        p.x().place_game_window(
            Rect2(0, 0, static_cast<float>(size.screen_w), static_cast<float>(size.screen_h)));
    }
    first_launch(p, "", true);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(p.window().size.x, size.window_w, 2);
    EXPECT_NEAR(p.window().size.y, size.window_h, 2);
    // A few tutorial steps by lane keys, then Escape skips the rest.
    ASSERT_TRUE(p.settled(at("TutorialRun"), 10)) << p.describe();
    for (int i = 0; i < 40; ++i) {
        p.x().tap("k");
        Player::sleep(0.1);
    }
    p.shot("tutorial");
    p.x().tap("Escape");
    ASSERT_TRUE(p.until([](const Snapshot& s) { return !s.find(at("TutorialRun")); }, 5).valid);

    start_song(p);
    if (HasFatalFailure()) return;
    // Escape pauses; a click on Resume goes on.
    Player::sleep(1.0);
    p.x().tap("Escape");
    ASSERT_TRUE(p.until([](const Snapshot& s) { return s.paused; }, 5).valid);
    Player::sleep(0.5);  // the overlay fades and grows in over 0.36 s; the picture is of it shown
    p.shot("paused");
    ASSERT_TRUE(p.click(at("PauseOverlay", "Resume"))) << p.describe();
    ASSERT_TRUE(p.until([](const Snapshot& s) { return !s.paused && s.music; }, 8).valid) << p.describe();
    KeyPlay keys;
    play_by_keys(p, keys, 120);
    EXPECT_GT(keys.pressed, 20);
    Snapshot s = p.until([](const Snapshot& x) { return x.results; }, 40);
    ASSERT_TRUE(s.valid) << p.describe();
    // At twice the speed the windows are half as long in real time, and a busy machine's slow frames
    // stamp keys late: the judgement itself is the real-time play's to check. Here the keys must land.
    EXPECT_GT(s.tally[0] + s.tally[1] + s.tally[2], keys.pressed / 4) << "key presses hit notes";
    Player::sleep(1.5);
    p.shot("results");
    ASSERT_TRUE(p.click(at("ResultsPanel", "Star map"), 10)) << p.describe();
    ASSERT_TRUE(p.until([](const Snapshot& x) { return x.screen == "menu" && !x.busy; }, 10).valid);

    // Settings: every tab, a slider dragged, a toggle clicked; the look chosen in the wizard shows.
    ASSERT_TRUE(p.click(named("menu.settings")));
    ASSERT_TRUE(p.settled(at("SettingsModal/Host/Panel/Column/Header"), 10)) << p.describe();
    const auto tabs = p.snap().all(at("SettingsModal/Host/Panel/Column/Body/TabRail/TabStack"));
    ASSERT_GE(tabs.size(), 4u) << p.describe();
    std::vector<Rect2> tab_rects;
    for (const Drawn* t : tabs) tab_rects.push_back(t->rect);
    bool toggled = false;
    for (size_t i = 0; i < tab_rects.size(); ++i) {
        p.x().click(p.to_root(tab_rects[i].center()));
        Player::sleep(0.6);
        p.shot("settings_tab" + std::to_string(i));
        s = p.snap();
        const Drawn* toggle = s.find([](const Drawn& d) {
            return d.kind == "button" && d.in("SettingsModal") && d.cls.find("Toggle") != std::string::npos;
        });
        if (toggle && !toggled) {
            const std::string save_before = p.run().read_user_file("quorvale.cfg");
            p.x().click(p.to_root(toggle->rect.center()));
            Player::sleep(1.5);
            EXPECT_NE(p.run().read_user_file("quorvale.cfg"), save_before) << "the toggle's change is stored";
            toggled = true;
        }
        if (i == 0) {
            const std::optional<Drawn> slider = p.settled(
                [](const Drawn& d) {
                    return d.kind == "range" && d.name == "Slider" && d.in("SettingsModal");
                },
                5);
            ASSERT_TRUE(slider) << p.describe();
            s = p.snap();
            const std::optional<double> before = s.value(slider->path);
            const Rect2 r = slider->rect;
            p.x().drag(p.to_root({r.position.x + r.size.x * 0.2f, r.center().y}),
                       p.to_root({r.position.x + r.size.x * 0.8f, r.center().y}));
            const std::string path = slider->path;
            EXPECT_TRUE(p.until([&](const Snapshot& x) { return x.value(path) != before; }, 5).valid)
                << "the drag moved the slider";
        }
    }
    EXPECT_TRUE(toggled) << "a toggle was clicked on one of the tabs";
    // Legal, from the last tab's card: the settings close, the legal panel opens; its tabs, then close.
    ASSERT_TRUE(p.click(at("SettingsModal", "查看"))) << p.describe();
    ASSERT_TRUE(p.settled(named("Close", "LegalModal"), 10)) << p.describe();
    EXPECT_FALSE(p.snap().find(at("SettingsModal")));
    for (const Drawn* t : p.snap().all(at("LegalModal/", ""))) {
        if (!t->in("Tabs")) continue;
        p.x().click(p.to_root(t->rect.center()));
        Player::sleep(0.4);
    }
    p.shot("legal");
    ASSERT_TRUE(p.click(named("Close", "LegalModal")));
    ASSERT_TRUE(p.until([](const Snapshot& x) { return !x.find(at("LegalModal")); }, 5).valid);

    // Credits opened and closed.
    ASSERT_TRUE(p.click(named("menu.credits")));
    ASSERT_TRUE(p.settled(named("Close", "CreditsModal"), 10)) << p.describe();
    p.shot("credits");
    ASSERT_TRUE(p.click(named("Close", "CreditsModal")));
    ASSERT_TRUE(p.until([](const Snapshot& x) { return !x.find(at("CreditsModal")); }, 5).valid);

    EXPECT_TRUE(no_failure_screen(p));
    ASSERT_TRUE(p.click(named("menu.quit")));
    EXPECT_EQ(p.run().wait(10), 0);

    // Restarted: no start-up overlay again; the settings and the record are kept.
    const std::string save = p.run().read_user_file("quorvale.cfg");
    EXPECT_NE(save.find(std::string(SONG) + "|EZ"), std::string::npos) << "the record is stored";
    ASSERT_TRUE(p.launch({}, env));
    Player::sleep(0.6);
    p.x().tap("space");
    ASSERT_TRUE(p.settled(named("Start", "MenuScreen"), 20));
    Player::sleep(2.0);
    s = p.snap();
    EXPECT_FALSE(s.find(at("PrivacyConsent")));
    EXPECT_FALSE(s.find(at("AgeGate")));
    EXPECT_FALSE(s.find(at("FirstRunSetup")));
    EXPECT_FALSE(s.find(at("OnboardingPrompt")));
    EXPECT_GT(lit_share(p.shot("restarted")), 0.01);
    EXPECT_EQ(p.run().read_user_file("quorvale.cfg").find(std::string(SONG) + "|EZ") != std::string::npos,
              true);
    ASSERT_TRUE(p.click(named("menu.quit")));
    EXPECT_EQ(p.run().wait(10), 0);
}

INSTANTIATE_TEST_SUITE_P(Sizes, RobotWalk,
                         ::testing::Values(Size{"1280x720_on_1080p", 1920, 1080, false, 1280, 720},
                                           Size{"1194x672_on_720p", 1280, 720, false, 1194, 672},
                                           Size{"1920x1080", 1920, 1080, true, 1920, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

// A long session, run by hand (--gtest_also_run_disabled_tests; QV_ROBOT_SOAK_MINUTES, default 10):
// plays and leaves songs over and over and checks that the start-up failure screen never shows and
// boot.log records no failure, however long after launch a screen change comes.
TEST(RobotSoak, DISABLED_LongSessionNeverShowsTheStartUpFailure) {
    test::ScratchDir dir("robot_soak");
    Player p(1920, 1080, dir.path(), shots_dir("soak"));
    if (!p.x_ok()) GTEST_SKIP() << "no Xvfb with XTest";
    ASSERT_TRUE(p.launch({}, {{"LANG", "en_US.UTF-8"}}));
    first_launch(p, "", false);
    if (HasFatalFailure()) return;
    const char* m = std::getenv("QV_ROBOT_SOAK_MINUTES");
    const double minutes = m && *m ? std::atof(m) : 10.0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(minutes * 60.0);
    int changes = 0;
    while (std::chrono::steady_clock::now() < end) {
        ASSERT_TRUE(p.click(named("Start", "MenuScreen"), 20)) << p.describe();
        ASSERT_TRUE(p.until([](const Snapshot& x) { return x.in_play && x.music; }, 20).valid)
            << p.describe();
        ++changes;
        for (int i = 0; i < 40; ++i) {  // some seconds of play, watched
            ASSERT_FALSE(p.snap().failure_screen) << "after " << changes << " changes";
            Player::sleep(0.25);
        }
        p.x().tap("Escape");
        ASSERT_TRUE(p.until([](const Snapshot& x) { return x.paused; }, 5).valid);
        ASSERT_TRUE(p.click(at("PauseOverlay", "Star map"))) << p.describe();
        ASSERT_TRUE(p.until([](const Snapshot& x) { return x.screen == "menu" && !x.busy; }, 10).valid);
        ++changes;
        ASSERT_FALSE(p.snap().failure_screen) << "after " << changes << " changes";
    }
    p.shot("soak_end");
    std::printf("soak: %d screen changes in %.1f minutes\n", changes, minutes);
    EXPECT_GE(changes, 20);
    EXPECT_TRUE(no_failure_screen(p));
    ASSERT_TRUE(p.click(named("menu.quit")));
    EXPECT_EQ(p.run().wait(10), 0);
}

// A tour for looking at the game in one language, run by hand (--gtest_also_run_disabled_tests,
// QV_ROBOT_LANGUAGE = the language's own name as the first-run setup lists it, QV_ROBOT_SCREEN =
// WxH): the start-up overlays, the tutorial card, the menu, the settings tabs, the guide and the
// credits, each left as a screenshot under robot_shots/tour_<language>.
TEST(RobotTour, DISABLED_ScreensInOneLanguage) {
    const char* lang_env = std::getenv("QV_ROBOT_LANGUAGE");
    const std::string language = lang_env && *lang_env ? lang_env : "English";
    const char* screen_env = std::getenv("QV_ROBOT_SCREEN");
    int w = 1920, h = 1080;
    if (screen_env && std::sscanf(screen_env, "%dx%d", &w, &h) != 2) w = 1920, h = 1080;
    test::ScratchDir dir("robot_tour");
    Player p(w, h, dir.path(), shots_dir("tour_" + language + "_" + std::to_string(w)));
    if (!p.x_ok()) GTEST_SKIP() << "no Xvfb with XTest";
    ASSERT_TRUE(p.launch({}, {{"QV_ROBOT_TIME_SCALE", "2"}}));
    first_launch(p, language, true);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(p.settled(at("TutorialRun"), 10)) << p.describe();
    Player::sleep(1.0);
    p.shot("tutorial");
    p.x().tap("Escape");
    ASSERT_TRUE(p.settled(named("Start", "MenuScreen"), 10));
    Player::sleep(1.0);
    p.shot("menu");
    ASSERT_TRUE(p.click(named("menu.settings")));
    ASSERT_TRUE(p.settled(at("SettingsModal/Host/Panel/Column/Header"), 10)) << p.describe();
    std::vector<Rect2> tabs;
    for (const Drawn* t : p.snap().all(at("SettingsModal/Host/Panel/Column/Body/TabRail/TabStack")))
        tabs.push_back(t->rect);
    for (size_t i = 0; i < tabs.size(); ++i) {
        p.x().click(p.to_root(tabs[i].center()));
        Player::sleep(0.8);
        p.shot("settings_tab" + std::to_string(i));
    }
    p.x().tap("Escape");
    Player::sleep(0.6);
    ASSERT_TRUE(p.click(named("menu.tutorial")));
    Player::sleep(1.2);
    p.shot("guide");
    p.x().tap("Escape");
    Player::sleep(0.6);
    ASSERT_TRUE(p.click(named("menu.credits")));
    Player::sleep(1.2);
    p.shot("credits");
    p.x().tap("Escape");
    Player::sleep(0.6);
    start_song(p);
    if (HasFatalFailure()) return;
    Player::sleep(3.0);
    p.shot("play");
    EXPECT_TRUE(no_failure_screen(p));
}

}  // namespace
}  // namespace qv::robot
