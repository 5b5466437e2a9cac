// The key-cap row: geometry and hit margins, pointer presses and releases, keys set by the owner,
// flashes and their colour, and hover.
#include "game/screens/guides/track_keys_demo.h"

#include <gtest/gtest.h>

#include "panel_fixture.h"

namespace qv {
namespace {

// Owns a tree holding one row of nine caps and logs the index carried by each signal, so a test
// can tell a reported press from a silent one. `demo` is only borrowed: the tree owns the control
// once it is added.
class TrackKeysDemoTest : public ::testing::Test {
  protected:
    test::PanelHarness h;
    TrackKeysDemo* demo = nullptr;
    std::vector<int> pressed, released;

    void SetUp() override {
        auto d = std::make_unique<TrackKeysDemo>();
        d->set_accent(UiKit::GOLD);  // before entering: only stored
        d->demo_pressed.connect_unowned([this](int i) { pressed.push_back(i); });
        d->demo_released.connect_unowned([this](int i) { released.push_back(i); });
        demo = h.tree->root()->add(std::move(d));
        demo->set_size({532, 70});
        h.frames(1);
    }
    // Hands the event straight to the control, so `at` is in the row's own coordinates, the same
    // space as cap_rect().
    void pointer(Vec2 at, bool down) {
        InputEvent e;
        e.kind = InputKind::MouseButton;
        e.button = MouseButton::Left;
        e.pressed = down;
        e.position = at;
        demo->dispatch_gui_input(e);
    }
    void motion(Vec2 at) {
        InputEvent e;
        e.kind = InputKind::MouseMotion;
        e.position = at;
        demo->dispatch_gui_input(e);
    }
    // 24 is half the 48 px cap side. Nine caps with 10 px between them take 512 px, which leaves
    // 10 px at either end of the 532 px row.
    Vec2 centre(int i) const { return demo->cap_rect(i).position + Vec2{24, 24}; }
};

TEST_F(TrackKeysDemoTest, CapsSitCentredAndTheHitMarginIsThreePixels) {
    EXPECT_EQ(demo->get_combined_minimum_size(), (Vec2{532, 70}));
    EXPECT_FLOAT_EQ(demo->cap_rect(0).position.x, 10.0f);
    EXPECT_FLOAT_EQ(demo->cap_rect(8).position.x + demo->cap_rect(8).size.x, 522.0f);
    struct Probe {
        Vec2 at;
        int cap;
    };
    // Cap 0 spans x 10 to 58 and with its margin takes 7 to 61, both ends included; cap 1 starts
    // at 68 and takes over at 65. The 4 px between them belong to no cap, which is -1.
    for (const Probe& p : {Probe{{8, 20}, 0}, Probe{{7, 20}, 0}, Probe{{6.9f, 20}, -1}, Probe{{63, 20}, -1},
                           Probe{{61, 20}, 0}, Probe{{65, 20}, 1}, Probe{{34, -3}, 0}, Probe{{34, 51}, 0},
                           Probe{{34, 51.5f}, -1}, Probe{{525, 10}, 8}, Probe{{526, 10}, -1}})
        EXPECT_EQ(demo->hit_cap(p.at), p.cap) << p.at.x << "," << p.at.y;
}

TEST_F(TrackKeysDemoTest, PointerPressAndReleaseReportTheCapOnce) {
    pointer(centre(4), true);
    pointer(centre(4), true);  // already down
    EXPECT_EQ(pressed, std::vector<int>{4});
    EXPECT_TRUE(demo->held(4));
    pointer(centre(5), false);  // released over another cap: 4 stays down
    EXPECT_TRUE(released.empty());
    EXPECT_TRUE(demo->held(4));
    pointer({63, 20}, false);  // in a gap: ignored
    pointer(centre(4), false);
    EXPECT_EQ(released, std::vector<int>{4});
    EXPECT_FALSE(demo->held(4));
}

TEST_F(TrackKeysDemoTest, SetKeyFlashesOnceWithoutSignalsAndAPointerPressOnAHeldCapIsSilent) {
    demo->set_key(3, true);
    h.frames(3);
    // Read after some fading, so a second flash would raise the value and show in the comparison.
    const float after = demo->flash(3);
    demo->set_key(3, true);
    EXPECT_FLOAT_EQ(demo->flash(3), after);  // no second flash
    EXPECT_TRUE(pressed.empty());
    pointer(centre(3), true);
    EXPECT_TRUE(pressed.empty());
    // The release is reported even though the press came from the owner and was silent.
    pointer(centre(3), false);
    EXPECT_EQ(released, std::vector<int>{3});
    // Indices outside 0 to 8 leave every cap as it was.
    demo->set_key(-1, true);
    demo->set_key(9, true);
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(demo->held(i)) << i;
    demo->set_key(2, true);
    demo->set_key(6, true);
    demo->reset();
    EXPECT_FALSE(demo->held(2));
    EXPECT_GT(demo->flash(6), 0.0f);  // flashes keep fading
}

TEST_F(TrackKeysDemoTest, FlashesAreCyanUntilALaterAccentAndFadeInAboutAThirdOfASecond) {
    pointer(centre(1), true);
    EXPECT_TRUE(demo->flash_color(1).is_equal_approx(UiKit::CYAN));
    EXPECT_TRUE(demo->flash_color(0).is_equal_approx(UiKit::GOLD));  // the stored accent at entry
    // Set inside the tree, the accent recolours the pressed cap's flash, while cap 0 keeps the
    // gold.
    demo->set_accent(UiKit::MAGENTA);
    EXPECT_TRUE(demo->flash_color(1).is_equal_approx(UiKit::MAGENTA));
    EXPECT_TRUE(demo->flash_color(0).is_equal_approx(UiKit::GOLD));
    // Ten steps of 0.03 s leave under a twentieth of the flash; at 0.36 s it is exactly zero.
    h.frames(10, 0.03);  // 0.3 s
    EXPECT_GT(demo->flash(1), 0.0f);
    EXPECT_LT(demo->flash(1), 0.05f);
    h.frames(2, 0.03);
    EXPECT_FLOAT_EQ(demo->flash(1), 0.0f);
}

TEST_F(TrackKeysDemoTest, HoverFollowsMotionAndSurvivesLeavingOverAnEdge) {
    motion(centre(2));
    EXPECT_EQ(demo->hover(), 2);
    motion({63, 20});
    EXPECT_EQ(demo->hover(), -1);
    motion(centre(7));
    // Leaving does not clear the hover; above, a motion over a gap did.
    demo->notify_mouse_exited();
    EXPECT_EQ(demo->hover(), 7);
}

}  // namespace
}  // namespace qv
