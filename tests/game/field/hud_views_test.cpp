// The HUD's drawn elements: the medallion's sizes, reveal and letter, the key rail's state and
// redraws, and the tilt gauge's clamps, marker, caption and fade.
#include <gtest/gtest.h>

#include <cmath>

#include "game/field/key_rail.h"
#include "game/field/rank_medallion.h"
#include "game/field/tilt_gauge.h"
#include "hud_env.h"
#include "platform/render/glyph_cache.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/label.h"

namespace qv {
namespace {

// Checks three HUD elements by their state and by what they record for drawing. The medallion and
// the key rail mostly live in the tree and take their time from tree.step(), while the gauge
// stands alone and gets its time through update_state(). The helpers record an item and inspect
// its vertices and commands, so no renderer is needed. The environment is declared before the tree
// because the nodes borrow its FieldUi and must be freed first.
class HudViewsTest : public ::testing::Test {
  protected:
    test::HudEnv env;
    SceneTree tree;
    GlyphCache glyphs;  // the recorder's, as a renderer lends it
    const DrawList& record(CanvasItem& item) {
        return item.update_draw_list(1.0f, true, {}, nullptr, &glyphs);
    }
    // Gives 0 both for an empty list and for shapes drawn fully transparent, so a zero means that
    // nothing can be seen, not that nothing was recorded.
    float max_alpha(CanvasItem& item) {
        float a = 0;
        for (const Vertex& v : record(item).vertices()) a = std::max(a, v.color.a);
        return a;
    }
    // Counts draw commands, not glyphs. Text is what brings a texture in the medallion, so the
    // count shows whether text was drawn.
    size_t textured_runs(CanvasItem& item) {
        size_t n = 0;
        for (const auto& c : record(item).commands()) n += c.texture != nullptr;
        return n;
    }
};

TEST_F(HudViewsTest, MedallionSizeFollowsTheSmallerSide) {
    auto* m = tree.root()->add(std::make_unique<RankMedallion>(env.ui));
    EXPECT_EQ(m->custom_minimum_size(), Vec2(248, 248));
    struct Row {
        Vec2 size;
        float s;
        int letter;
    };
    // The scale is the smaller side over 248: for 600 x 310 it is 310 / 248 = 1.25, and the letter
    // is 112 x 1.25 = 140.
    for (const Row& r :
         {Row{{248, 300}, 1.0f, 112}, Row{{496, 496}, 2.0f, 224}, Row{{600, 310}, 1.25f, 140}}) {
        m->set_size(r.size);
        m->set_reveal_amount(1.0);
        EXPECT_FLOAT_EQ(m->draw_scale(), r.s);
        EXPECT_EQ(m->letter_size(), r.letter);
    }
    m->set_reveal_amount(0.0);
    m->set_size({248, 248});
    // At reveal 0 the letter has 82% of its full size: 91.84, cut down to 91.
    EXPECT_EQ(m->letter_size(), static_cast<int>(112 * 0.82));
}

TEST_F(HudViewsTest, MedallionIsInvisibleUntilRevealAndTheOvershootDoesNotEnlargeIt) {
    auto* m = tree.root()->add(std::make_unique<RankMedallion>(env.ui));
    m->set_size({248, 248});
    m->configure("S", Color{1, 0.3f, 0.6f, 1}, Color{0, 1, 0.8f, 1});
    // This step comes before the reveal and still moves the animation clock, which is why the
    // clock reads 61 frames at the end and not 60.
    tree.step(1.0 / 60.0);
    EXPECT_EQ(max_alpha(*m), 0.0f);  // drawn every frame, yet nothing shows
    m->reveal(0.0);
    double peak = 0;
    int peak_letter = 0;
    for (int i = 0; i < 60; ++i) {
        tree.step(1.0 / 60.0);
        peak = std::max(peak, m->reveal_amount());
        peak_letter = std::max(peak_letter, m->letter_size());
    }
    EXPECT_GT(peak, 1.0);  // the back-out curve overshoots
    EXPECT_NEAR(m->reveal_amount(), 1.0, 1e-9);
    // The reveal amount passes 1 on the way, but the letter size stops at its full 112.
    EXPECT_EQ(peak_letter, 112);
    EXPECT_GT(max_alpha(*m), 0.5f);
    EXPECT_NEAR(m->anim_clock(), 61.0 / 60.0, 1e-9);
}

TEST_F(HudViewsTest, LambdaIsStrokedAndOtherRanksAreText) {
    auto* m = tree.root()->add(std::make_unique<RankMedallion>(env.ui));
    m->set_size({248, 248});
    m->set_reveal_amount(1.0);
    m->configure("Λ", Color{1, 0.3f, 0.6f, 1}, Color{0, 1, 0.8f, 1});
    (void)record(*m);
    EXPECT_TRUE(m->letter_drawn());
    EXPECT_FALSE(m->letter_as_text());
    // The lambda is made of strokes without a texture, so the runs counted here belong to the
    // caption.
    const size_t lambda_glyph_runs = textured_runs(*m);  // only the caption
    for (const char* r : {"S", "A", "B", "C", "D"}) {
        m->configure(r, Color{1, 0.3f, 0.6f, 1}, Color{0, 1, 0.8f, 1});
        (void)record(*m);
        EXPECT_TRUE(m->letter_as_text()) << r;
    }
    EXPECT_GE(lambda_glyph_runs, 1u);
    env.fonts = false;  // without the display font the drawing stops before the letter
    // Switching the flag tells the medallion nothing, so the redraw has to be requested for the
    // missing font to take effect.
    m->queue_redraw();
    (void)record(*m);
    EXPECT_FALSE(m->letter_drawn());
    EXPECT_EQ(textured_runs(*m), 0u);
}

TEST_F(HudViewsTest, MedallionLeftOrFreedDuringTheDelayNeverAnimates) {
    auto* m = tree.root()->add(std::make_unique<RankMedallion>(env.ui));
    m->reveal(0.3);
    // The returned pointer keeps the medallion alive outside the tree. The 30 frames that follow
    // last 0.5 s, past the 0.3 s delay, and putting it back must not resume the missed reveal.
    std::unique_ptr<Node> out = tree.root()->remove_child(m);
    for (int i = 0; i < 30; ++i) tree.step(1.0 / 60.0);
    tree.root()->add(std::move(out));
    for (int i = 0; i < 60; ++i) tree.step(1.0 / 60.0);
    EXPECT_EQ(m->reveal_amount(), 0.0);

    auto* freed = tree.root()->add(std::make_unique<RankMedallion>(env.ui));
    freed->reveal(0.2);
    // The node is deleted during a later step, so the pointer must not be used again. The delay of
    // 0.2 s ends after 12 of the 30 frames, when the node is already gone.
    freed->queue_free();
    for (int i = 0; i < 30; ++i) tree.step(1.0 / 60.0);  // the timer fires with nobody left to hear it
    auto* mid = tree.root()->add(std::make_unique<RankMedallion>(env.ui));
    mid->reveal(0.0);
    for (int i = 0; i < 10; ++i) tree.step(1.0 / 60.0);
    mid->queue_free();                                   // freed halfway through its reveal
    for (int i = 0; i < 40; ++i) tree.step(1.0 / 60.0);  // its tween went with it

    // A reveal dropped earlier does not block a new one. Four frames are 0.067 s, still inside the
    // 0.1 s delay.
    m->reveal(0.1);
    for (int i = 0; i < 4; ++i) tree.step(1.0 / 60.0);
    EXPECT_EQ(m->reveal_amount(), 0.0);  // still waiting
    for (int i = 0; i < 50; ++i) tree.step(1.0 / 60.0);
    EXPECT_NEAR(m->reveal_amount(), 1.0, 1e-9);
}

TEST_F(HudViewsTest, KeyRailCopiesStateAndRedrawsOnlyOnChange) {
    auto* rail = tree.root()->add(std::make_unique<KeyRail>(env.ui));
    rail->set_size(KeyRail::PANEL_SIZE);
    // Taken after joining the tree and setting the size, so redraws caused by the setup are not
    // counted.
    const int base = rail->redraw_count();
    const bool down[3] = {true, false, true};
    const bool near[1] = {true};
    // The spans may be shorter than the nine keys: keys without an entry count as neither held nor
    // near, and empty spans release everything.
    rail->set_state(down, near);
    EXPECT_EQ(rail->redraw_count(), base + 1);
    EXPECT_TRUE(rail->held(0));
    EXPECT_TRUE(rail->held(2));
    EXPECT_TRUE(rail->near(0));
    for (int i = 3; i < 9; ++i) EXPECT_FALSE(rail->held(i) || rail->near(i));
    rail->set_state(down, near);
    // A frame without a running pulse must not cause a redraw either.
    tree.step(1.0 / 60.0);
    EXPECT_EQ(rail->redraw_count(), base + 1);
    rail->set_state({}, {});
    EXPECT_EQ(rail->redraw_count(), base + 2);
    EXPECT_FALSE(rail->held(0));
    EXPECT_FLOAT_EQ(rail->cap_rect(0).position.x, 68.0f);
    // Caps are 96 px apart, so the last one starts at 836.
    EXPECT_FLOAT_EQ(rail->cap_rect(8).position.x, 68.0f + 8 * 96);
}

TEST_F(HudViewsTest, KeyRailPulsesFadeAndIgnoreOutsideIndices) {
    auto* rail = tree.root()->add(std::make_unique<KeyRail>(env.ui));
    const int base = rail->redraw_count();
    // Valid keys are 0 to 8. Both neighbours of that range are ignored without a redraw.
    rail->pulse(9);
    rail->pulse(-1);
    EXPECT_EQ(rail->redraw_count(), base);
    rail->pulse(4, Color{1, 0, 0, 1});
    EXPECT_EQ(rail->pulse_level(4), 1.0f);
    int frames = 0;
    while (rail->pulse_level(4) > 0 && frames < 60) {
        tree.step(1.0 / 60.0);
        ++frames;
    }
    // 0.28 x 60 = 16.8, so the pulse reaches zero on frame 17.
    EXPECT_EQ(frames, 17);  // about 0.28 s
    const int settled = rail->redraw_count();
    tree.step(1.0 / 60.0);
    EXPECT_EQ(rail->redraw_count(), settled);  // nothing fell: no redraw
}

TEST_F(HudViewsTest, KeyRailAccentRebuildsItsCapStyles) {
    // Outside the tree the rail has no styles to rebuild, so the accent is kept without a redraw.
    KeyRail loose(env.ui);
    loose.set_accent(Color{1, 0, 0, 1});
    EXPECT_EQ(loose.redraw_count(), 0);  // not set up yet: only stored
    auto* rail = tree.root()->add(std::make_unique<KeyRail>(env.ui));
    rail->set_accent(Color{1, 0, 0, 1});
    // The styles take the accent's red, green and blue but set their own alpha: 0.8 for the near
    // border and 0.92 for the held fill.
    EXPECT_TRUE(rail->near_style().border_color.is_equal_approx(Color{1, 0, 0, 0.8f}));
    EXPECT_TRUE(rail->held_style().bg_color.is_equal_approx(Color{1, 0, 0, 0.92f}));
}

TEST_F(HudViewsTest, GaugeClampsThresholdAndPlacesMarker) {
    TiltGauge g(env.ui);
    struct Row {
        double tilt, threshold;
        int dir;
        double shown_threshold;
        bool valid;
        float marker;
    };
    // Thresholds are held within 4 to 20, so 30 becomes 20 and 2 becomes 4. The marker moves 170
    // px for 24 degrees whatever the threshold: 12 gives 85 px, 3 gives 21.25, and 25 or 40 stop
    // at the edge. A tilt is valid when it reaches the threshold towards the due side; direction 0
    // is never valid.
    const Row rows[] = {
        {0, 10, 1, 10, false, 230},        {12, 10, 1, 10, true, 230 + 85}, {-12, 10, 1, 10, false, 230 - 85},
        {-12, 10, -1, 10, true, 230 - 85}, {25, 30, 1, 20, true, 400},      {3, 2, 1, 4, false, 230 + 21.25f},
        {40, 10, 1, 10, true, 400},        {40, 10, 0, 10, false, 400},
    };
    for (const Row& r : rows) {
        // The same gauge serves all rows, so the marker must jump to its place within one frame,
        // without easing.
        g.update_state(r.tilt, r.threshold, r.dir, 1.0 / 60.0);
        EXPECT_EQ(g.threshold(), r.shown_threshold);
        EXPECT_EQ(g.tilt_valid(), r.valid) << r.tilt << " " << r.dir;
        EXPECT_NEAR(g.marker_x(), r.marker, 1e-3);
    }
    g.update_state(0, 10, 1, 0);
    // The same scale applies to the threshold: 10 x 170 / 24 = 70.83 px.
    EXPECT_NEAR(g.threshold_px(), 70.83, 0.01);
}

TEST_F(HudViewsTest, GaugeCaptionChangesOnlyWithTheDirection) {
    TiltGauge g(env.ui);
    EXPECT_EQ(g.caption()->text(), "PULSE · game.tilt_device");
    g.update_state(0, 10, 1, 0.016);
    EXPECT_EQ(g.caption()->text(), "game.tilt_format|game.tilt_key|game.tilt_right|10");
    g.update_state(0, 14.6, 1, 0.016);  // same side, new threshold: the caption stays
    EXPECT_EQ(g.caption()->text(), "game.tilt_format|game.tilt_key|game.tilt_right|10");
    g.update_state(0, 14.6, 0, 0.016);  // none due: keeps the text, turns muted
    EXPECT_EQ(g.caption()->text(), "game.tilt_format|game.tilt_key|game.tilt_right|10");
    // The device setting is read when a caption is built, so it shows up with the change of
    // direction. The threshold is rounded at that moment too, 14.6 to 15.
    env.desktop = false;
    g.update_state(0, 14.6, -1, 0.016);
    EXPECT_EQ(g.caption()->text(), "game.tilt_format|game.tilt_device|game.tilt_left|15");
}

TEST_F(HudViewsTest, GaugeFadesAndKeepsBothThresholdTicksWhileFadingOut) {
    TiltGauge g(env.ui);
    EXPECT_EQ(g.modulate().a, 0.0f);
    int frames = 0;
    while (g.opacity() < 1.0 && frames < 60) {
        g.update_state(5, 10, 1, 1.0 / 60.0);
        ++frames;
    }
    // 0.22 x 60 = 13.2, so full opacity is reached on frame 14.
    EXPECT_EQ(frames, 14);  // about 0.22 s
    // Direction 0 starts the fade-out. With no side due, the ticks still have to be drawn on both
    // sides until the gauge is gone.
    g.update_state(5, 10, 0, 1.0 / 60.0);
    EXPECT_LT(g.opacity(), 1.0);
    EXPECT_TRUE(g.is_redraw_queued());
    // Accent-coloured ticks at both cx - th and cx + th.
    const float cx = 230, th = g.threshold_px();
    int left = 0, right = 0;
    for (const Vertex& v : record(g).vertices()) {
        // Alpha is left out of the comparison because ticks may be drawn partly transparent.
        if (!v.color.with_alpha(1).is_equal_approx(g.accent.with_alpha(1))) continue;
        // The ticks lie near x = 159 and 301, and 2 px allow for their width. A tilt of 5 puts the
        // marker near 265, too far away to be counted as either.
        left += std::fabs(v.position.x - (cx - th)) < 2;
        right += std::fabs(v.position.x - (cx + th)) < 2;
    }
    EXPECT_GT(left, 0);
    EXPECT_GT(right, 0);
}

}  // namespace
}  // namespace qv
