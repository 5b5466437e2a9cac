// The judgment line: bpm clamps, accent timing, flash, when the sprite carries the body, the bow, the
// cached points and the fallback without textures.
#include "game/field/judgment_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "field_env.h"

namespace qv {
namespace {

// Each test gets a fresh FieldEnv and builds its lines on that environment's field. A test sets
// state through setters or public fields, then calls update_visual with a frame time in seconds
// and a pulse level. That call moves the clock, the accent timer, the flash and the energy, and
// refreshes the cached points and the sprite. Results are read back from fields, from the sprite's
// shader parameters or from the recorded draw list, so most checks must come after an update.
class JudgmentLineTest : public ::testing::Test {
  protected:
    test::FieldEnv env;
};

// The start-up hands both lists to the texture streamer as they are.
static_assert(std::is_convertible_v<decltype(JudgmentLine::LINE_TEX)&, std::span<const std::string>>);
static_assert(std::is_convertible_v<decltype(JudgmentLine::HALO_TEX)&, std::span<const std::string>>);

TEST_F(JudgmentLineTest, BpmIsClampedAndReachesTheShader) {
    JudgmentLine line(env.field);
    struct Row {
        double in, out;
    };
    // The range is 40 to 400. NaN needs its own case, since it compares false with both bounds and
    // a plain clamp would let it through; it becomes 120.
    for (const Row& r : {Row{30, 40}, Row{500, 400}, Row{150, 150}, Row{std::nan(""), 120}}) {
        line.set_bpm(r.in);
        EXPECT_EQ(line.bpm, r.out);
        EXPECT_EQ(std::get<float>(*line.sprite()->material()->get_shader_parameter("bpm")), r.out);
    }
}

TEST_F(JudgmentLineTest, TemporaryAccentOutlastsANewBaseAccent) {
    JudgmentLine line(env.field);
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    line.set_accent(red, 0.45);
    for (int i = 0; i < 12; ++i) line.update_visual(1.0 / 60.0, 0.4);  // 0.2 s
    line.set_base_accent(blue);
    EXPECT_EQ(line.accent, red);
    EXPECT_EQ(line.base_accent, blue);
    for (int i = 0; i < 14; ++i) line.update_visual(1.0 / 60.0, 0.4);  // 0.433 s
    EXPECT_EQ(line.accent, red);
    // The 27th frame lands on the 0.45 s limit, where rounding in the summed frame times may leave
    // a sliver. The next frame is clearly past it.
    line.update_visual(1.0 / 60.0, 0.4);  // 0.45 s
    line.update_visual(1.0 / 60.0, 0.4);
    EXPECT_EQ(line.accent, blue);
    line.set_base_accent(red);  // no temporary accent now: takes effect at once
    EXPECT_EQ(line.accent, red);
}

TEST_F(JudgmentLineTest, FlashKeepsTheStrongerAndDecays) {
    JudgmentLine line(env.field);
    line.hit_flash(0.75);
    line.hit_flash(0.35);
    EXPECT_EQ(line.flash, 0.75);
    line.update_visual(0.1, 0.4);
    // The flash loses 0.42 in 0.1 s, which is 4.2 per second. At that rate the following full
    // second would go far below zero, so the exact 0.0 shows the floor.
    EXPECT_NEAR(line.flash, 0.33, 1e-9);
    line.update_visual(1.0, 0.4);
    EXPECT_EQ(line.flash, 0.0);
}

TEST_F(JudgmentLineTest, SpriteOnlyWhileStraightAndNotSplit) {
    struct Row {
        double curve;
        bool flat, sprite;
    };
    // A bow of 0.015 either way still counts as straight, 0.03 does not, and flat drawing rules
    // the sprite out even at curve 0.
    for (const Row& r : {Row{0.0, false, true}, Row{0.015, false, true}, Row{-0.015, false, true},
                         Row{0.03, false, false}, Row{0.0, true, false}}) {
        JudgmentLine line(env.field);
        line.set_curve(r.curve);
        line.set_flat_draw(r.flat);
        line.update_visual(1.0 / 60.0, 0.4);
        EXPECT_EQ(line.sprite_in_use(), r.sprite) << r.curve << " " << r.flat;
    }
}

TEST_F(JudgmentLineTest, SpriteScaleAndTintFollowEnergyAndFlash) {
    JudgmentLine line(env.field);
    line.energy = 1.0;
    line.hit_flash(1.0);
    // A zero frame time keeps the flash and the energy at exactly 1.0, so the sums below use full
    // values.
    line.update_visual(0.0, 1.0);
    const Sprite2D* s = line.sprite();
    EXPECT_NEAR(s->scale().x, 560 * 2.4 / 1600, 1e-6);
    EXPECT_NEAR(s->scale().y, (30 + 12 + 16) / 48.0, 1e-6);
    // The sum is 1.2, so the tint's alpha is not capped at 1.
    EXPECT_NEAR(s->self_modulate().a, 0.55 + 0.35 + 0.3, 1e-6);
    EXPECT_EQ(s->position(), Vec2(0, -1));
    EXPECT_NE(s->texture(), nullptr);
}

TEST_F(JudgmentLineTest, BowAndCachedPoints) {
    JudgmentLine line(env.field);
    // Up is negative: y = -50 * (1 - (x / 560)^2), so x = 280 gives -50 * 0.75 = -37.5. Past the
    // ends the height stays 0, where the formula would give about +79 at x = 900.
    line.set_curve(50);
    EXPECT_EQ(line.curve_y(-560), 0.0);
    EXPECT_EQ(line.curve_y(560), 0.0);
    EXPECT_EQ(line.curve_y(0), -50.0);
    EXPECT_EQ(line.curve_y(900), 0.0);
    EXPECT_NEAR(line.curve_y(280), -37.5, 1e-9);
    const int builds = line.point_builds();
    line.update_visual(1.0 / 60.0, 0.4);
    line.update_visual(1.0 / 60.0, 0.4);
    EXPECT_EQ(line.point_builds(), builds + 1);  // once for the new curve, then reused
    EXPECT_EQ(line.points().size(), 49u);
    EXPECT_FLOAT_EQ(line.points()[24].y, -50.0f);
    EXPECT_FLOAT_EQ(line.points()[0].x, -560.0f);
    // The width is a plain field with no setter to announce the change, so the update itself has
    // to notice it and rebuild the points.
    line.half_width = 820;
    line.update_visual(1.0 / 60.0, 0.4);
    EXPECT_FLOAT_EQ(line.points()[48].x, 820.0f);
}

TEST_F(JudgmentLineTest, EnergyWeightIsClampedOnLongFrames) {
    JudgmentLine line(env.field);
    line.update_visual(0.5, 1.2);  // 8 x 0.5 = 4: lands on the pulse
    EXPECT_DOUBLE_EQ(line.energy, 1.2);
    // Without a lower bound the weight would be 8 x -1 = -8 and throw the energy from 1.2 to 10.
    line.update_visual(-1.0, 0.1);  // a backwards frame does not move it
    EXPECT_DOUBLE_EQ(line.energy, 1.2);
}

TEST_F(JudgmentLineTest, MissingTexturesLeaveTheSpriteEmptyAndDrawTheCoreWithoutBands) {
    env.textures = false;
    JudgmentLine straight(env.field), bent(env.field);
    bent.set_curve(40);
    straight.update_visual(1.0 / 60.0, 0.4);
    bent.update_visual(1.0 / 60.0, 0.4);
    // The choice of the sprite depends on the line's shape, not on whether its texture loaded.
    EXPECT_TRUE(straight.sprite_in_use());
    EXPECT_EQ(straight.sprite()->texture(), nullptr);
    const size_t core = straight.update_draw_list().vertices().size();
    const size_t banded = bent.update_draw_list().vertices().size();
    EXPECT_GT(core, 0u);
    EXPECT_GT(banded, core);  // five band strokes more
}

TEST_F(JudgmentLineTest, PaletteStepsAndLineTimeStandsStillWithoutUpdates) {
    JudgmentLine line(env.field);
    for (int i = 0; i < 5; ++i) line.advance_palette();
    // Steps wrap after four, so five advances end on step 1.
    EXPECT_EQ(line.palette_step(), 1);
    EXPECT_EQ(line.palette_color(), JudgmentLine::PALETTE[1]);
    line.update_visual(0.25, 0.4);
    EXPECT_DOUBLE_EQ(line.line_time(), 0.25);
    EXPECT_EQ(std::get<float>(*line.sprite()->material()->get_shader_parameter("time")), 0.25f);
}

// The halos at the line's ends are the notes' own: a view of the palette step's cell in the notes'
// halo atlas, so the picture is on the GPU once; without an atlas (halos of unequal sizes) the line
// draws the halo's own texture.
TEST_F(JudgmentLineTest, HalosDrawFromTheNotesAtlasCellOfTheirStep) {
    // Collects each distinct texture once, in drawing order, and skips untextured commands such as
    // plain strokes.
    const auto halos_drawn = [](JudgmentLine& line) {
        std::vector<std::shared_ptr<Texture>> out;
        for (const DrawList::Command& c : line.update_draw_list().commands())
            if (c.texture && std::ranges::find(out, c.texture) == out.end()) out.push_back(c.texture);
        return out;
    };
    JudgmentLine line(env.field);
    const auto atlas = env.field.halo_atlas();
    ASSERT_NE(atlas, nullptr);
    for (int step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        line.update_visual(1.0 / 60.0, 0.4);
        const auto drawn = halos_drawn(line);
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0]->view_parent(), atlas.get());
        EXPECT_EQ(drawn[0], env.field.halo_tex(step));
        // The atlas is two cells by two: step 3 is column 1, row 1, covering (0.5, 0.5) to (1, 1).
        // The row relies on integer division.
        EXPECT_EQ(drawn[0]->view_uv({0, 0}), Vec2((step % 2) * 0.5f, (step / 2) * 0.5f));
        EXPECT_EQ(drawn[0]->view_uv({1, 1}), Vec2((step % 2) * 0.5f + 0.5f, (step / 2) * 0.5f + 0.5f));
        line.advance_palette();
    }

    test::FieldEnv uneven;
    // One halo 32 pixels wide among 64-pixel ones is enough to prevent the atlas.
    uneven.field.env.load_image = [](std::string_view path) {
        Image img(path == NoteNode::HALO_PATHS[2] ? 32 : 64, 64);
        img.fill(Color{1, 1, 1, 1});
        return img;
    };
    JudgmentLine alone(uneven.field);
    alone.update_visual(1.0 / 60.0, 0.4);
    ASSERT_EQ(uneven.field.halo_atlas(), nullptr);
    const auto drawn = halos_drawn(alone);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], uneven.field.smooth_tex(NoteNode::HALO_PATHS[0]));
    EXPECT_EQ(drawn[0]->view_parent(), nullptr);
    // Steps outside 0 to 3 give null instead of wrapping, so a caller must wrap the step first.
    EXPECT_EQ(uneven.field.halo_tex(4), nullptr);
    EXPECT_EQ(uneven.field.halo_tex(-1), nullptr);
}

}  // namespace
}  // namespace qv
