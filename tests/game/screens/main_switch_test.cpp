// Screen changes and their guards: the change watchdog, the boot watchdog, the stale-change token,
// the back request, the safe inset, the portrait overlay and the performance line.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/screens/menu/menu_screen.h"
#include "game/screens/play/game_screen.h"
#include "game/screens/startup/privacy_consent.h"
#include "game/ui_kit/quorvale_button.h"
#include "main_rig.h"
#include "platform/core/heap_policy.h"
#include "platform/core/log.h"
#include "platform/render/canvas_layer.h"
#include "platform/ui/button.h"
#include "platform/ui/label.h"

namespace qv {
namespace {

using test::MainRig;

// Sets up a returning player: the consent, age and setup answers are in place and the splash is
// off, so start() leads to the menu that the tests then take from rig.menu(). Call it before
// rig.start(). It assigns env as a whole, so an entry put there earlier is lost.
void stored(MainRig& rig) {
    rig.consented = true;
    rig.age = "adult";
    rig.setup_done = true;
    rig.env = {{"QV_SKIP_SPLASH", "1"}};
}

// A play screen whose build never starts: it stays building and never reports ready.
class StalledGameScreen : public GameScreen {
  public:
    using GameScreen::GameScreen;

  protected:
    // Naming Control's version directly leaves out GameScreen's own, which is where the build
    // would begin; the plain Control part of entering the tree still runs.
    void _enter_tree() override { Control::_enter_tree(); }
};

// Counts the host's direct children whose class name matches exactly. The std::string makes ==
// compare the characters instead of two pointers, and each match adds 1.
int screens_of(const MainRig& rig, const char* cls) {
    int n = 0;
    for (const auto& c : MainProbe::host(*rig.main)->children()) n += std::string(c->class_name()) == cls;
    return n;
}

TEST(MainSwitch, LaunchRetryAndReturnEachLeaveExactlyOneScreen) {
    MainRig rig;
    stored(rig);
    rig.start();
    rig.menu()->start();
    EXPECT_TRUE(rig.main->busy());
    // Only 0.2 s in, the cover has begun to show; the 1.5 s after it are enough for the whole
    // change, including the cover's way out.
    rig.run(0.2);
    EXPECT_GT(MainProbe::fade_alpha(*rig.main), 0.0f);
    rig.run(1.5);
    ASSERT_NE(rig.game(), nullptr);
    EXPECT_FALSE(rig.main->busy());
    EXPECT_FALSE(MainProbe::fade_visible(*rig.main));
    EXPECT_EQ(rig.host_children(), 1);

    // A weak reference can tell later whether the node is gone without keeping it alive. Comparing
    // raw pointers could not, since the new screen may be given the old address.
    WeakRef<Node> first = static_cast<Node*>(rig.game());
    rig.game()->retry_requested.emit("HD");
    rig.game()->retry_requested.emit("HD");  // dropped while busy
    rig.run(1.5);
    ASSERT_NE(rig.game(), nullptr);
    EXPECT_FALSE(first.valid());  // a new play screen, the old one freed
    // The difficulty travels with the retry signal, so finding it in the catalogue shows that the
    // change passed it on.
    EXPECT_EQ(rig.gd->catalogue().selected_difficulty(), "HD");
    EXPECT_EQ(rig.host_children(), 1);

    rig.game()->exit_to_menu.emit();
    rig.run(1.5);
    ASSERT_NE(rig.menu(), nullptr);
    EXPECT_EQ(rig.host_children(), 1);
    EXPECT_FALSE(rig.main->busy());
}

TEST(MainSwitch, EachChangeGivesTheFreedMemoryBackBehindItsCover) {
    MainRig rig;
    stored(rig);
    rig.start();
    // The counter is static and may already hold releases from start-up or an earlier test, so
    // each step is judged by the difference from a reading taken just before it.
    uint64_t released = HeapPolicy::release_count();
    rig.menu()->start();
    rig.run(1.5);
    ASSERT_NE(rig.game(), nullptr);
    EXPECT_EQ(HeapPolicy::release_count(), released + 1) << "the launch";
    released = HeapPolicy::release_count();
    rig.game()->retry_requested.emit("HD");
    rig.run(1.5);
    EXPECT_EQ(HeapPolicy::release_count(), released + 1) << "the retry";
    released = HeapPolicy::release_count();
    rig.game()->exit_to_menu.emit();
    rig.run(1.5);
    ASSERT_NE(rig.menu(), nullptr);
    EXPECT_EQ(HeapPolicy::release_count(), released + 1) << "the return";
}

TEST(MainSwitch, AStartWhileBusyReleasesTheMenuStart) {
    MainRig rig;
    stored(rig);
    rig.start();
    // Goes round the menu, which therefore does not know that a change is running; its own start()
    // then meets a busy main scene.
    MainProbe::launch_game(*rig.main, "EZ");
    MenuScreen* menu = rig.menu();
    menu->start();
    // Refused at once: the Start button is usable again, and the running change goes on.
    EXPECT_FALSE(menu->starting());
    EXPECT_FALSE(menu->start_button()->is_disabled());
    EXPECT_TRUE(rig.main->busy());
}

TEST(MainSwitch, AStalledPlayScreenIsReplacedByOneMenuAfterSixSeconds) {
    MainRig rig;
    stored(rig);
    rig.make_game = [] { return std::make_unique<StalledGameScreen>(GameScreen::Options{}); };
    rig.start();
    LogCapture log;
    rig.menu()->start();
    // 5.9 s and then 0.3 s put the checks on both sides of the six-second limit: nothing may
    // happen at 5.9, and all of the recovery must have begun by 6.2.
    rig.run(5.9);
    EXPECT_TRUE(rig.main->busy());
    EXPECT_FALSE(log.contains("页面切换超时"));
    rig.run(0.3);
    EXPECT_FALSE(rig.main->busy());
    int warnings = 0;
    // Matches the whole message and counts it, because contains() would not notice a second
    // warning.
    for (const auto& e : log.entries()) warnings += e.message == "Quorvale: 页面切换超时，自动恢复主菜单";
    EXPECT_EQ(warnings, 1);
    // Three more seconds let the new menu settle and give a second recovery, or the abandoned play
    // screen, time to show up in the host.
    rig.run(3.0);
    EXPECT_EQ(rig.host_children(), 1);
    EXPECT_EQ(screens_of(rig, "MenuScreen"), 1);
    EXPECT_EQ(screens_of(rig, "GameScreen"), 0);
    EXPECT_FALSE(MainProbe::fade_visible(*rig.main));
}

TEST(MainSwitch, ARecoveryDuringAChangeStopsTheStaleChange) {
    MainRig rig;
    stored(rig);
    rig.start();
    rig.menu()->start();
    // Step to the one-frame wait after the cover: the old screen is gone and the new one not yet made.
    for (int i = 0; i < 200 && rig.main->current_screen(); ++i) rig.frames(1, 1.0 / 120.0);
    // Stops here if the loop used up its 200 steps, about 1.67 s, without meeting the gap; the
    // recovery below would then test nothing.
    ASSERT_EQ(rig.main->current_screen(), nullptr);
    ASSERT_TRUE(rig.main->busy());
    // The change is suspended at this point and still resumes on a later frame. Unless it sees
    // that it has been overtaken, it adds its play screen beside the recovered menu; the two
    // seconds give it the time to do so.
    MainProbe::recover_to_menu(*rig.main);
    rig.run(2.0);
    EXPECT_EQ(rig.host_children(), 1);
    EXPECT_EQ(screens_of(rig, "MenuScreen"), 1);
    EXPECT_EQ(screens_of(rig, "GameScreen"), 0);
    EXPECT_FALSE(rig.main->busy());
}

TEST(MainSwitch, AnEmptyHostIsRebuilt) {
    MainRig rig;
    stored(rig);
    rig.start();
    LogCapture log;
    // The menu goes away outside any change, so no running change will bring in a successor and
    // the main scene itself has to notice the empty host.
    rig.menu()->queue_free();
    rig.frames(2);
    EXPECT_TRUE(log.contains("Quorvale: 场景为空，自动重建主菜单"));
    EXPECT_EQ(screens_of(rig, "MenuScreen"), 1);
}

TEST(MainSwitch, TheBootWatchdogFiresOnceWhenNoScreenAppears) {
    MainRig rig;
    stored(rig);
    rig.make_menu = [] { return std::unique_ptr<MenuScreen>(); };  // the menu cannot be built
    rig.start();
    // 7.9 s and then 0.2 s straddle the eight-second limit, 8.1 s in all.
    rig.run(7.9);
    EXPECT_FALSE(MainProbe::boot_failure_shown(*rig.main));
    rig.run(0.2);
    EXPECT_TRUE(MainProbe::boot_failure_shown(*rig.main));
    rig.run(2.0);
    // After two more seconds a repeated alarm would show as a second layer or a second log line,
    // so both are counted.
    int layers = 0, fails = 0;
    for (const auto& c : rig.main->children()) layers += c->name() == "BootFailureLayer";
    for (const std::string& l : BootGuard::lines())
        fails += l.find("!! FAIL boot :: 主菜单未能在 8 秒内建立") != std::string::npos;
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(fails, 1);
    // The cast gives null both for a missing node and for one of another type, so one assertion
    // covers both.
    auto* layer = dynamic_cast<CanvasLayer*>(rig.main->find_child("BootFailureLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->layer(), Main::LAYER_BOOT_FAILURE);
}

TEST(MainSwitch, TheBootWatchdogEndsOnceTheFirstScreenIsUp) {
    MainRig rig;
    stored(rig);
    rig.start();
    rig.run(9.0);  // well past the boot time-out on the menu
    rig.menu()->start();
    // The change passes through "no current screen" long after launch: no failure screen for that.
    bool passed_empty = false;
    for (int i = 0; i < 400 && !rig.game(); ++i) {
        // Looks before each step of 1/120 s, because the gap between the screens may last no
        // longer than a frame and a coarser step could jump over it.
        passed_empty = passed_empty || !rig.main->current_screen();
        rig.frames(1, 1.0 / 120.0);
    }
    EXPECT_TRUE(passed_empty);
    ASSERT_NE(rig.game(), nullptr);
    rig.run(1.0);
    EXPECT_FALSE(MainProbe::boot_failure_shown(*rig.main));
    EXPECT_EQ(rig.main->find_child("BootFailureLayer"), nullptr);
}

enum class BackScene { Splash, Menu, Changing, Playing, ConsentOverMenu };
// quits is the expected answer of quit_requested() once the request has gone through the tree.
struct BackCase {
    const char* name;
    BackScene scene;
    bool quits;
};

TEST(MainSwitch, BackRequestTable) {
    const std::vector<BackCase> cases = {
        {"splash showing: skipped", BackScene::Splash, false},
        {"menu, no modal: quits", BackScene::Menu, true},
        {"during a change: ignored", BackScene::Changing, false},
        {"playing: the play screen takes it", BackScene::Playing, false},
        {"consent over the menu: the menu has no modal, quits", BackScene::ConsentOverMenu, true},
    };
    for (const BackCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        // The splash case needs the splash that stored() turns off, and the consent case needs the
        // consent still unanswered, so the latter takes over just the splash switch on the next
        // line.
        if (c.scene != BackScene::Splash && c.scene != BackScene::ConsentOverMenu) stored(rig);
        if (c.scene == BackScene::ConsentOverMenu) rig.env = {{"QV_SKIP_SPLASH", "1"}};
        rig.start();
        // No frame runs between this and the request, so the change is certain to be under way
        // still.
        if (c.scene == BackScene::Changing) rig.menu()->start();
        if (c.scene == BackScene::Playing) {
            rig.menu()->start();
            rig.run(1.5);
            ASSERT_NE(rig.game(), nullptr);
        }
        // Without the overlay this case would merely repeat the plain menu one.
        if (c.scene == BackScene::ConsentOverMenu) {
            ASSERT_NE(rig.overlay<PrivacyConsent>(), nullptr);
        }
        rig.tree->notify_all(NOTIFICATION_WM_GO_BACK_REQUEST);
        EXPECT_EQ(rig.tree->quit_requested(), c.quits);
        if (c.scene == BackScene::Splash) {
            rig.run(0.3);  // the quick skip, not the 1.2 s show
            EXPECT_EQ(rig.main->splash(), nullptr);
        }
    }
}

// safe is the part of the 1920 x 1080 screen free of cut-outs and bars. The four numbers are the
// expected insets, each measured inwards and so never negative.
struct InsetCase {
    const char* name;
    bool handheld;
    Rect2 safe;
    float left, top, right, bottom;
};

// Each edge takes its unsafe width, raised to a floor of 22 at the sides and 16 at top and bottom,
// then capped. A left cut-out of 288 exceeds 10 % of 1920 and becomes 192; a top notch of 100
// exceeds 6 % of 1080 and becomes 64.8; a bottom bar of 1080 - 1040 = 40 lies between floor and
// cap and stays.
TEST(MainSwitch, SafeInsetTable) {
    const std::vector<InsetCase> cases = {
        {"desktop: none", false, {{0, 0}, {1920, 1080}}, 0, 0, 0, 0},
        {"handheld, no unsafe edge: the floor", true, {{0, 0}, {1920, 1080}}, 22, 16, 22, 16},
        {"left cut-out of 15 %: capped at 10 %", true, {{288, 0}, {1632, 1080}}, 192, 16, 22, 16},
        {"bottom bar of 40 px", true, {{0, 0}, {1920, 1040}}, 22, 16, 22, 40},
        {"top notch of 100 px: capped at 6 %", true, {{0, 100}, {1920, 980}}, 22, 64.8f, 22, 16},
    };
    for (const InsetCase& c : cases) {
        SCOPED_TRACE(c.name);
        MainRig rig;
        stored(rig);
        rig.handheld = c.handheld;
        rig.display.safe = c.safe;
        rig.start();
        Control* host = MainProbe::host(*rig.main);
        EXPECT_NEAR(host->offset(SIDE_LEFT), c.left, 0.01);
        EXPECT_NEAR(host->offset(SIDE_TOP), c.top, 0.01);
        // Right and bottom offsets count from the far edges, so an inset makes them negative and
        // the sign is turned for the comparison.
        EXPECT_NEAR(-host->offset(SIDE_RIGHT), c.right, 0.01);
        EXPECT_NEAR(-host->offset(SIDE_BOTTOM), c.bottom, 0.01);
        if (c.handheld) {  // off on the play screen
            rig.menu()->start();
            rig.run(1.5);
            EXPECT_EQ(host->offset(SIDE_LEFT), 0.0f);
            EXPECT_EQ(host->offset(SIDE_TOP), 0.0f);
        }
    }
}

// view is the size of the canvas and window that of the real window; the two differ when the
// canvas is drawn scaled.
struct PortraitCase {
    Vec2 view;
    Vec2 window;
    bool portrait;
    float zoom;  // the card's scale, when portrait
};

// Portrait begins where height over width passes 1.02. The card's scale undoes the canvas scale:
// 720 / 1080 = 2/3 gives 1.5. In the last row 400 / 1920 would give 4.8, making the 520-wide card
// 520 px in a 400 px window, so the cap of 352 px applies and the scale is about 3.25.
TEST(MainSwitch, PortraitOverlayTable) {
    const std::vector<PortraitCase> cases = {
        {{1920, 1080}, {1920, 1080}, false, 1},
        {{1000, 1020}, {1000, 1020}, false, 1},  // exactly 1.02: not portrait
        {{1000, 1021}, {1000, 1021}, true, 1},
        {{1080, 1920}, {720, 1280}, true, 1.5f},  // the canvas at 2/3: the card kept at its design size
        {{1920, 6000}, {400, 1250}, true, 400 * 0.88f / (520 * (400.0f / 1920))},  // capped at 88 % width
    };
    for (const PortraitCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view.x << "x" << c.view.y);
        MainRig rig;
        stored(rig);
        rig.start();
        rig.display.view = c.view;
        rig.display.window = c.window;
        rig.tree->notify_all(NOTIFICATION_WM_SIZE_CHANGED);
        rig.frames(1);
        EXPECT_EQ(MainProbe::portrait_root(*rig.main)->is_visible(), c.portrait);
        if (c.portrait) {
            EXPECT_NEAR(MainProbe::portrait_centre(*rig.main)->scale().x, c.zoom, 1e-3);
        }
        // Only the canvas goes back to landscape while the window keeps its shape, so the overlay
        // must follow the canvas. It has to hide within the notification, as no frame runs before
        // the check.
        rig.display.view = {1920, 1080};
        rig.tree->notify_all(NOTIFICATION_WM_SIZE_CHANGED);
        EXPECT_FALSE(MainProbe::portrait_root(*rig.main)->is_visible());
    }
}

TEST(MainSwitch, ALanguageChangeRetranslatesThePortraitOverlay) {
    MainRig rig;
    stored(rig);
    rig.with_locale = true;
    rig.start();
    auto* title = dynamic_cast<Label*>(MainProbe::portrait_centre(*rig.main)->get_node("Card/Column/Title"));
    auto* desc = dynamic_cast<Label*>(MainProbe::portrait_centre(*rig.main)->get_node("Card/Column/Desc"));
    ASSERT_NE(title, nullptr);
    ASSERT_NE(desc, nullptr);
    EXPECT_EQ(title->text(), "请横屏游玩");
    EXPECT_EQ(desc->text(), "旋转设备以进入横屏模式；界面与判定线会自动适配。");
    // The same two labels are read again with no frame in between, so the new texts must be set
    // during this call.
    rig.locale->set_language("en");
    EXPECT_EQ(title->text(), "Rotate to landscape");
    EXPECT_EQ(desc->text(),
              "Turn the device to landscape; the interface and judgment line adapt automatically.");
}

TEST(MainSwitch, PerfLineComesOnceASecond) {
    MainRig rig;
    stored(rig);
    rig.args = {"--perf"};
    rig.start();
    LogCapture log;
    // Nothing may come by 0.95 s; at 3.05 s the lines for the first, second and third second are
    // due, hence three.
    rig.run(0.95);
    EXPECT_FALSE(log.contains("PERF "));
    rig.run(2.1);
    std::vector<std::string> lines;
    for (const auto& e : log.entries())
        if (e.message.rfind("PERF ", 0) == 0) lines.push_back(e.message);
    ASSERT_EQ(lines.size(), 3u);
    // What stands before " fps=" is left out of the comparison. If that key were missing, substr
    // would throw and the test would fail.
    EXPECT_EQ(lines[0].substr(lines[0].find(" fps=")),
              " fps=60 process=1.25ms draws=7 nodes=321 maxfps=0 refresh=60.0 vsync=1");
}

TEST(MainSwitch, NoPerfLineWithoutTheSwitch) {
    MainRig rig;
    stored(rig);
    rig.start();
    LogCapture log;
    rig.run(2.0);
    EXPECT_FALSE(log.contains("PERF "));
}

TEST(MainSwitch, ACoverAtTheCurrentOpacityReturnsAtOnce) {
    MainRig rig;
    stored(rig);
    rig.start();
    bool done = false;
    // The closure has a name because a coroutine lambda reads its captures through the closure
    // object, which must outlive the suspended task; a temporary would be gone by the first
    // resume.
    auto cover_twice = [&]() -> Task {
        co_await MainProbe::fade_to(*rig.main, 1.0f, 0.2);
        // The tree's time moves only with its steps, so an equal reading after the second cover
        // proves that no frame passed. done also stays false if either wait never ends.
        const double before = rig.tree->time();
        co_await MainProbe::fade_to(*rig.main, 1.0f, 0.2);
        done = rig.tree->time() == before;
    };
    rig.main->start(cover_twice());
    rig.run(0.5);
    EXPECT_TRUE(done);
    EXPECT_TRUE(MainProbe::fade_visible(*rig.main));
    EXPECT_FLOAT_EQ(MainProbe::fade_alpha(*rig.main), 1.0f);
}

}  // namespace
}  // namespace qv
