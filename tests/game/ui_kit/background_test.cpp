// The backdrop: clamps, smoothing (also on long frames), menu-mode targets, settings re-read and the
// star field made once and byte-identical on every run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/ui_kit.h"
#include "kit_fixture.h"
#include "platform/render/shader.h"
#include "platform/render/shader_material.h"
#include "platform/ui/color_rect.h"

namespace qv {
namespace {

using test::KitFiles;
using test::KitHarness;

// Fixture whose backdrops live in a tree on a stepped clock. A test sets targets through calls
// such as set_live, then h.tree.step moves the live values towards them. Targets and live values
// have separate getters, so clamping can be checked without a step.
class BackgroundTest : public ::testing::Test {
  protected:
    KitFiles files;
    KitHarness h{files};
    // menu_mode and accent are written before the node enters the tree, so entry already sees
    // them. The tree takes ownership and the returned pointer is borrowed.
    QuorvaleBackground* add(bool menu = false, Color accent = UiKit::CYAN) {
        auto bg = std::make_unique<QuorvaleBackground>(GameDataParts());
        bg->menu_mode = menu;
        bg->accent = accent;
        return h.tree.root()->add(std::move(bg));
    }
};

TEST_F(BackgroundTest, LiveValuesParallaxAndBrightnessAreClamped) {
    QuorvaleBackground* bg = add();
    bg->set_live(2.0, -1.0, 3.0);
    EXPECT_DOUBLE_EQ(bg->target_energy(), 1.5);
    EXPECT_DOUBLE_EQ(bg->target_ember(), 0.0);
    EXPECT_DOUBLE_EQ(bg->target_glitch(), 1.0);
    // The length of 100 is cut to 36 with the direction kept: 60 x 0.36 = 21.6 and 80 x 0.36 =
    // 28.8. A clamp on each axis would give 36 and 36. The next vector, of length 5, passes
    // unchanged.
    bg->set_parallax({60, 80});
    EXPECT_NEAR(bg->parallax_want().x, 21.6f, 1e-4);
    EXPECT_NEAR(bg->parallax_want().y, 28.8f, 1e-4);
    bg->set_parallax({3, 4});
    EXPECT_FLOAT_EQ(bg->parallax_want().x, 3.0f);
    struct Row {
        double in, want;
    };
    for (const Row r : {Row{2.0, 1.3}, Row{0.1, 0.35}, Row{0.8, 0.8}}) {
        bg->set_brightness(r.in);
        EXPECT_DOUBLE_EQ(bg->brightness(), r.want);
        EXPECT_FLOAT_EQ(bg->modulate().r, static_cast<float>(r.want));
    }
    // The target already sits at its ceiling of 1.0, so a weaker flash must neither lower it nor
    // push it to 1.4.
    bg->flash_glitch(0.4);
    EXPECT_DOUBLE_EQ(bg->target_glitch(), 1.0);
}

TEST_F(BackgroundTest, ALongFrameMovesValuesToTheirTargetsWithoutOvershoot) {
    QuorvaleBackground* bg = add();
    bg->set_live(1.5, 0.0, 1.0);
    bg->set_parallax({36, 0});
    // An unclamped weight of 2.0 would carry energy past 1.5 by as much as it started short. Held
    // at 1, each value lands on its target.
    h.tree.step(0.5);  // weights 2.0, 1.1, 4.0 and 1.6 before clamping
    EXPECT_DOUBLE_EQ(bg->energy(), 1.5);
    EXPECT_DOUBLE_EQ(bg->ember(), 0.0);
    EXPECT_DOUBLE_EQ(bg->glitch(), 1.0);
    EXPECT_FLOAT_EQ(bg->parallax_offset().x, 36.0f);
    bg->set_live(0.35, 1.0, 0.0);
    h.tree.step(1.0 / 60.0);  // a normal frame: weight dt x 4
    EXPECT_NEAR(bg->energy(), 1.5 + (0.35 - 1.5) * (4.0 / 60.0), 1e-9);
}

TEST_F(BackgroundTest, AccentEasesInTheTreeAndJumpsBeforeIt) {
    auto owned = std::make_unique<QuorvaleBackground>(GameDataParts());
    owned->set_accent(UiKit::GOLD);
    EXPECT_EQ(owned->accent, UiKit::GOLD);
    QuorvaleBackground* bg = h.tree.root()->add(std::move(owned));
    EXPECT_EQ(std::get<Color>(*bg->bg_material()->get_shader_parameter("accent")), UiKit::GOLD);
    bg->set_accent(UiKit::PURPLE);
    // Twelve steps add up to 0.2 s, and the expected share is 1 - exp(-1), about 0.632 of the way
    // from gold to purple. Exponential easing gives that share however the 0.2 s is split into
    // frames.
    for (int i = 0; i < 12; ++i) h.tree.step(0.2 / 12);
    const float want = UiKit::GOLD.r + (UiKit::PURPLE.r - UiKit::GOLD.r) * (1.0f - std::exp(-1.0f));
    EXPECT_NEAR(bg->accent.r, want, 1e-4);
}

TEST_F(BackgroundTest, MenuModeDrivesItsTargetsAndTheVeil) {
    QuorvaleBackground* bg = add(true, UiKit::MAGENTA);
    ASSERT_NE(bg->veil(), nullptr);
    EXPECT_EQ(bg->veil()->name(), "QuorvaleVeil");
    EXPECT_FLOAT_EQ(bg->veil()->color().a, 0.22f);
    double peak = 0.0, t = 0.0;
    const double dt = 1.0 / 30.0;
    // One period of sin(0.23 t) is about 27.3 s, so a run of 28 s covers every phase, crest
    // included.
    while (t < 28.0) {
        h.tree.step(dt);
        t += dt;
        const double s = std::sin(0.23 * bg->elapsed());
        if (s <= 0.94) {
            EXPECT_DOUBLE_EQ(bg->target_glitch(), 0.0);
        }
        peak = std::max(peak, bg->target_glitch());
    }
    // At the crest the sine is 0.06 above the 0.94 gate, and the peak of 0.12 is twice that. The
    // tolerance covers frames that straddle the crest.
    EXPECT_NEAR(peak, 0.12, 2e-3);
    EXPECT_NEAR(bg->target_energy(),
                0.38 + 0.1 * std::sin(0.7 * bg->elapsed()) + 0.05 * std::sin(1.7 * bg->elapsed() + 1.2),
                1e-9);
    EXPECT_NEAR(bg->parallax_want().x, 14.0 * std::sin(0.11 * bg->elapsed()), 1e-4);
}

TEST_F(BackgroundTest, SettingsGiveBrightnessAndLowPower) {
    // Set before add, since the backdrop takes its settings when it enters the tree.
    files.settings.fx_level = EffectLevel::Low;
    files.settings.bg_brightness = 2.5;
    QuorvaleBackground* bg = add();
    EXPECT_TRUE(bg->low_power());
    EXPECT_DOUBLE_EQ(bg->brightness(), 1.3);
    EXPECT_FLOAT_EQ(std::get<float>(*bg->bg_material()->get_shader_parameter("low_power")), 1.0f);
    bg->set_low_power(false);  // as the play screen forces it
    files.settings.fx_level = EffectLevel::Mid;
    bg->set_low_power(true);
    bg->reread_settings();  // any settings change re-derives it
    EXPECT_FALSE(bg->low_power());
}

TEST_F(BackgroundTest, OneStarFieldForEveryBackdrop) {
    QuorvaleBackground* a = add();
    QuorvaleBackground* b = add(true);
    ASSERT_NE(a->star_texture(), nullptr);
    EXPECT_EQ(a->star_texture(), b->star_texture());
    EXPECT_EQ(a->star_texture()->width(), 1920);
    EXPECT_EQ(a->star_texture()->height(), 1080);
}

TEST(StarField, SameBytesOnEveryRunAndStarsWhereExpected) {
    const Image a = QuorvaleBackground::make_star_field();
    const Image b = QuorvaleBackground::make_star_field();
    // Must stop the test on a mismatch, as memcmp below reads a.data().size() bytes from both
    // buffers.
    ASSERT_EQ(a.data().size(), b.data().size());
    EXPECT_EQ(std::memcmp(a.data().data(), b.data().data(), a.data().size()), 0);
    int lit = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) lit += a.get_pixel(x, y).a > 0.0f;
    // 224 stars of radius 0.45 to 3 (a few to about 40 pixels each) and 14 crosses.
    EXPECT_GT(lit, 1000);
    EXPECT_LT(lit, 12000);
}

// A backdrop or veil shader that cannot be built (a damaged file) leaves no white rectangle on the
// screen: the backdrop shows its deep base colour in place of its drawing, and the veil is left out.
TEST_F(BackgroundTest, AShaderThatCannotBeBuiltLeavesTheBaseColourNotWhite) {
    struct Case {
        const char* name;
        const char* broken;  // the shader the backend fails to build, or "" for none
        bool drawn, veil;
    };
    const Case cases[] = {
        {"both build", "", true, true},
        {"backdrop broken", "shaders/quorvale_bg.glsl", false, true},
        {"veil broken", "shaders/fx_quorvale_gradient.glsl", true, false},
    };
    // The preparer is shared by all shaders, so the destructor removes it however the test body
    // ends; a later test would otherwise inherit the failure.
    struct Restore {
        ~Restore() { Shader::set_preparer(nullptr); }
    } restore;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string broken = c.broken;
        // Installed before add because the shaders are built as the backdrop enters. The lambda
        // keeps its own copy of the name.
        Shader::set_preparer([broken](const Shader& sh) { return sh.name() != broken; });
        QuorvaleBackground* bg = add(true);
        EXPECT_EQ(bg->material() != nullptr, c.drawn);
        if (c.drawn)
            EXPECT_EQ(bg->self_modulate(), Color(1, 1, 1, 1));
        else
            EXPECT_EQ(bg->self_modulate(), QuorvaleBackground::BASE_COLOR);
        EXPECT_EQ(bg->veil() != nullptr, c.veil);
        h.tree.step(1.0 / 60.0);  // the frame's work runs with whatever was left out
        bg->queue_free();
        // A step of zero time lets the queued deletion happen before the next case adds its own
        // backdrop.
        h.tree.step(0.0);
    }
}

}  // namespace
}  // namespace qv
