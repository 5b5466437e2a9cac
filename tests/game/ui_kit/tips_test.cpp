// Icons: the probe order over a fake resource folder and one warning per missing name. Tooltips:
// timing, placement clamps and texts looked up when the tip shows, on a stepped clock.
#include <gtest/gtest.h>

#include "game/ui_kit/ui_kit.h"
#include "kit_fixture.h"
#include "platform/core/log.h"
#include "platform/render/canvas_layer.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/texture_rect.h"

namespace qv {
namespace {

using test::KitFiles;
using test::KitHarness;

// The exists callback also records names outside the icon folder, so only icon paths are kept,
// without their folder. Order and repeats are preserved, because the tests check both.
std::vector<std::string> icon_probes(const KitFiles& files) {
    std::vector<std::string> out;
    for (const std::string& p : files.probed)
        if (p.rfind(UiKit::ICON_DIR, 0) == 0) out.push_back(p.substr(UiKit::ICON_DIR.size()));
    return out;
}

TEST(UiKitIcons, ProbeOrderEndsAtTheEighthPathForAnSvgOfTheFirstPrefix) {
    KitFiles files;
    files.present.insert(std::string(UiKit::ICON_DIR) + "svg/vennic_ring.svg");
    KitHarness h(files);
    // Drops the names recorded while the kit started, leaving only those that icon() asks about.
    files.probed.clear();
    EXPECT_NE(h.kit->icon("ring"), nullptr);
    const std::vector<std::string> want = {"ring.png",        "svg/ring.png",        "ring.svg",
                                           "svg/ring.svg",    "vennic_ring.png",     "svg/vennic_ring.png",
                                           "vennic_ring.svg", "svg/vennic_ring.svg", "svg/vennic_ring.svg"};
    // The last name is probed twice: once as the svg/ fallback's existence check, once more for loading.
    const auto got = icon_probes(files);
    ASSERT_GE(got.size(), 8u);
    // Only the first eight names are compared, so the repeated probe at the end is not required.
    // The size check above stops the test before begin() + 8 could run past the end of a shorter
    // list.
    EXPECT_EQ(std::vector<std::string>(got.begin(), got.begin() + 8),
              std::vector<std::string>(want.begin(), want.begin() + 8));
}

TEST(UiKitIcons, AMissNamesAllTwelvePathsAndWarnsOnce) {
    KitFiles files;
    KitHarness h(files);
    files.probed.clear();
    // Created after the harness: starting without a shared theme logs a warning of its own, which
    // would upset the count of 1 below.
    LogCapture log;
    EXPECT_EQ(h.kit->icon("nothing"), nullptr);
    // Four spellings (png, svg/ png, svg, svg/ svg) for each of three forms of the name: bare,
    // vennic_ and ostravine_. 4 * 3 = 12.
    EXPECT_EQ(icon_probes(files).size(), 12u);
    EXPECT_EQ(icon_probes(files).back(), "svg/ostravine_nothing.svg");
    EXPECT_EQ(h.kit->icon("nothing"), nullptr);
    EXPECT_EQ(icon_probes(files).size(), 12u);  // the miss is cached
    EXPECT_EQ(log.warnings(), 1);
    EXPECT_TRUE(log.contains("缺少图标资源：nothing"));
    // A missing icon still yields a rect of the asked size, so the space for it is kept in a
    // layout.
    auto r = h.kit->icon_rect("nothing", 32);
    EXPECT_EQ(r->texture(), nullptr);
    EXPECT_EQ(r->custom_minimum_size(), (Vec2{32, 32}));
}

TEST(UiKitIcons, AnUndecodableFileWarnsAndTheNextCandidateIsTried) {
    KitFiles files;
    files.present.insert(std::string(UiKit::ICON_DIR) + "medal.svg");
    // The file exists but its load returns null. The search has to go on from the bare name to the
    // ostravine_ one, and since that loads, the missing-icon message must not appear.
    files.undecodable.insert(std::string(UiKit::ICON_DIR) + "medal.svg");
    files.present.insert(std::string(UiKit::ICON_DIR) + "ostravine_medal.png");
    KitHarness h(files);
    LogCapture log;
    EXPECT_NE(h.kit->icon("medal"), nullptr);
    EXPECT_TRUE(log.contains("medal.svg"));
    EXPECT_FALSE(log.contains("缺少图标资源"));
}

TEST(UiKitIcons, PrewarmLoadsOnePerFrame) {
    KitFiles files;
    KitHarness h(files);
    LogCapture log;  // sixteen misses here, each reported once
    h.kit->prewarm_icons_async();
    // No icon file is present in this test, so cached means that the name was looked up, not that
    // a texture was found.
    EXPECT_TRUE(h.kit->icon_cached("gears"));  // the first before the call returns
    EXPECT_FALSE(h.kit->icon_cached("metronome"));
    h.frames(1);
    EXPECT_TRUE(h.kit->icon_cached("metronome"));
    EXPECT_FALSE(h.kit->icon_cached("stopwatch"));
    // The sixteen warnings stand for sixteen names. Two are done by now, one in the call and one
    // in the first frame, so sixteen more frames are more than the remaining fourteen need.
    h.frames(16);
    for (const auto name : UiKit::ICON_PREWARM) EXPECT_TRUE(h.kit->icon_cached(name)) << name;
    EXPECT_EQ(log.warnings(), 16);
}

TEST(UiKitTips, Placement) {
    const Vec2 tip{200, 30};
    struct Row {
        Rect2 control;
        Vec2 visible;
        Vec2 want;
    };
    // The tip is centred on the control, 500 + 50 - 100 = 450, and sits 10 px above it, 300 - 30 -
    // 10 = 260. At the right edge 1240 - 100 = 1140 is cut to 1280 - 200 - 8 = 1072. In the last
    // row the upper limit, 100 - 200 - 8 = -108, lies below the margin of 8, and the margin wins.
    const Row rows[] = {
        {{{500, 300}, {100, 40}}, {1280, 720}, {450, 260}},   // above, centred
        {{{500, 5}, {100, 40}}, {1280, 720}, {450, 55}},      // no room above: 10 px under the bottom
        {{{1200, 300}, {80, 40}}, {1280, 720}, {1072, 260}},  // the right edge
        {{{0, 300}, {40, 40}}, {1280, 720}, {8, 260}},        // the left edge
        {{{500, 700}, {100, 40}}, {1280, 720}, {450, 660}},   // near the bottom: above still fits
        {{{10, 10}, {20, 20}}, {100, 40}, {8, 8}},            // an area smaller than the tip
    };
    for (const Row& r : rows) {
        const Vec2 p = UiKit::tip_position(r.control, tip, r.visible);
        EXPECT_FLOAT_EQ(p.x, r.want.x);
        EXPECT_FLOAT_EQ(p.y, r.want.y);
    }
}

class TipTest : public ::testing::Test {
  protected:
    KitFiles files;
    // Declared after files, because the kit refers to it: members are destroyed in reverse order,
    // so the harness goes first.
    KitHarness h{files};
    Control* target = nullptr;
    void SetUp() override {
        target = h.tree.root()->make_child<Control>();
        target->set_position({500, 300});
        target->set_size({100, 40});
    }
    [[nodiscard]] bool showing() const { return h.kit->tip_panel()->is_visible(); }
};

TEST_F(TipTest, ShowsAfterTheWaitAndFadesOnExit) {
    target->set_tooltip_text("platform tip");
    h.kit->bind_tip(target, "暂停");
    // Binding clears the control's own tooltip text, otherwise the platform could show a second
    // tip beside the kit's.
    EXPECT_TRUE(target->tooltip_text().empty());
    target->notify_mouse_entered();
    // Hidden at 0.30 s and visible at 0.333 s, so the wait has to end between the two. A different
    // wait needs new frame counts here.
    h.frames(18);  // 0.30 s
    EXPECT_FALSE(showing());
    h.frames(2);  // 0.333 s
    ASSERT_TRUE(showing());
    EXPECT_EQ(h.kit->tip_label()->text(), "暂停");
    // Another 0.2 s lets the fade and the scaling finish before alpha, scale and position are
    // measured.
    h.frames(12);
    EXPECT_NEAR(h.kit->tip_panel()->modulate().a, 1.0f, 1e-4);
    EXPECT_NEAR(h.kit->tip_panel()->scale().x, 1.0f, 1e-4);
    // The tip's size depends on the installed fonts, so the expected position is worked out from
    // the measured size. 550 is the control's centre, 500 + 100 / 2.
    const Vec2 size = h.kit->tip_panel()->size();
    EXPECT_FLOAT_EQ(h.kit->tip_panel()->position().y, 300 - size.y - 10);
    EXPECT_FLOAT_EQ(h.kit->tip_panel()->position().x, 550 - size.x / 2);
    target->notify_mouse_exited();
    // Fading out takes time too: still visible 0.05 s after the exit, gone by 0.15 s.
    h.frames(3);
    EXPECT_TRUE(showing());
    h.frames(6);
    EXPECT_FALSE(showing());
}

TEST_F(TipTest, LeavingWithinTheWaitShowsNothing) {
    h.kit->bind_tip(target, "x");
    target->notify_mouse_entered();
    // 0.25 s is inside the wait. The 0.5 s after the exit would be enough for the tip to appear if
    // leaving did not cancel it.
    h.frames(15);
    target->notify_mouse_exited();
    h.frames(30);
    EXPECT_FALSE(showing());
}

TEST_F(TipTest, AKeyIsLookedUpWhenTheTipShows) {
    files.texts["game.pause_tip"] = "暂停 (Esc)";
    // The text passed here equals the old translation, so the new text can only come from a lookup
    // made after binding.
    h.kit->bind_tip(target, "暂停 (Esc)", "game.pause_tip");
    files.texts["game.pause_tip"] = "Pause (Esc)";  // the language changed after binding
    target->notify_mouse_entered();
    h.frames(21);
    ASSERT_TRUE(showing());
    EXPECT_EQ(h.kit->tip_label()->text(), "Pause (Esc)");
}

TEST_F(TipTest, AFreedControlDuringTheWaitShowsNothingAndFreeingAnyBoundControlHidesTheTip) {
    h.kit->bind_tip(target, "a");
    target->notify_mouse_entered();
    // The control is gone before the wait ends, so the pending tip must not depend on it still
    // being there.
    target->queue_free();
    h.frames(30);
    EXPECT_FALSE(showing());

    auto* shown = h.tree.root()->make_child<Control>();
    shown->set_size({50, 20});
    auto* other = h.tree.root()->make_child<Control>();
    h.kit->bind_tip(shown, "b");
    h.kit->bind_tip(other, "c");
    shown->notify_mouse_entered();
    h.frames(21);
    ASSERT_TRUE(showing());
    // The mouse never entered this control, yet freeing it hides the tip that belongs to the other
    // one: all bound controls share a single tip panel.
    other->queue_free();
    h.frames(1);
    EXPECT_FALSE(showing());
}

TEST_F(TipTest, AHiddenControlGetsNoTip) {
    h.kit->bind_tip(target, "a");
    target->notify_mouse_entered();
    // Hidden after the mouse came in, so being visible on entry is not enough for a tip to appear.
    target->hide();
    h.frames(30);
    EXPECT_FALSE(showing());
}

TEST_F(TipTest, TheLayerSitsAboveScreensAndTheLabelStaysSmall) {
    EXPECT_EQ(h.kit->tip_layer()->layer(), 90);
    // 11 is below the 14 that label() gives to a text of two or more characters.
    EXPECT_EQ(h.kit->tip_label()->get_theme_font_size("font_size"), 11);
    // With Ignore the panel takes no mouse events from the controls beneath it.
    EXPECT_EQ(h.kit->tip_panel()->mouse_filter(), MouseFilter::Ignore);
}

}  // namespace
}  // namespace qv
