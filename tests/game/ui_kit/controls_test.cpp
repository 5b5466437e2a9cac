// The standard button, the segment control and the toggle pill, driven on a stepped clock.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/data/palette.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/toggle_pill.h"
#include "game/ui_kit/ui_kit.h"
#include "kit_fixture.h"
#include "platform/render/shader_material.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {
namespace {

using test::KitFiles;
using test::KitHarness;

// Looks the box up as the theme resolves it, overrides included, and gives null if it is missing
// or of another kind. The pointer is borrowed and does not keep the box alive once a restyle
// replaces it.
const StyleBoxFlat* box(const Control& c, std::string_view name) {
    return dynamic_cast<const StyleBoxFlat*>(c.get_theme_stylebox(name).get());
}

void expect_color(Color got, Color want, float tol = 5e-5f) {
    EXPECT_NEAR(got.r, want.r, tol);
    EXPECT_NEAR(got.g, want.g, tol);
    EXPECT_NEAR(got.b, want.b, tol);
    EXPECT_NEAR(got.a, want.a, tol);
}

// The harness is built by start and not along with the fixture, because the glass setting has to
// be in files before the kit exists. add uses h, so start must come first.
class ButtonTest : public ::testing::Test {
  protected:
    KitFiles files;
    std::unique_ptr<KitHarness> h;
    void start(bool glass = true) {
        files.settings.glass = glass;
        h = std::make_unique<KitHarness>(files);
    }
    QuorvaleButton* add(std::string_view variant, int font_size = 22) {
        return h->tree.root()->add(h->kit->button("Go", variant, 58, font_size));
    }
};

TEST_F(ButtonTest, TheVariantDecidesTheFontSizeThatShows) {
    start();
    struct Row {
        const char* variant;
        int created, shows;
    };
    // normal, primary, chip and icon impose 22, 26, 16 and 18 whatever the creator asked for;
    // ghost and danger keep the size given, here 15 and 17.
    const Row rows[] = {{"normal", 13, 22}, {"primary", 15, 26}, {"ghost", 15, 15},
                        {"danger", 17, 17}, {"chip", 22, 16},    {"icon", 22, 18}};
    for (const Row& r : rows)
        EXPECT_EQ(add(r.variant, r.created)->get_theme_font_size("font_size"), r.shows) << r.variant;
    auto* chip = add("chip");
    EXPECT_EQ(chip->get_theme_font("font"), h->kit->font_display());
}

TEST_F(ButtonTest, ANormalButtonDropsItsCreatorsTextColour) {
    start();
    auto owned = h->kit->button("Go");
    // Set before the button enters the tree. Styling it as normal removes the override, so the
    // lookup falls through to the theme's INK.
    owned->add_theme_color_override("font_color", UiKit::RED);
    QuorvaleButton* b = h->tree.root()->add(std::move(owned));
    EXPECT_EQ(b->get_theme_color("font_color"), UiKit::INK);  // the inline theme's
}

TEST_F(ButtonTest, GlassOffAtEntryMeansThemeBoxesAndNoFluidLayerForever) {
    start(false);
    QuorvaleButton* b = add("normal");
    EXPECT_EQ(b->fluid(), nullptr);
    EXPECT_FALSE(b->has_theme_override(ThemeDataType::StyleBox, "normal"));
    // Turning glass on now is too late: the choice was taken when the button entered the tree. The
    // trip through primary forces a restyle, which must still not create a layer.
    h->kit->set_glass_enabled(true);
    b->set_variant("primary");
    b->set_variant("normal");
    EXPECT_EQ(b->fluid(), nullptr);
}

TEST_F(ButtonTest, GlassOnGivesTheMainVariantsOneFluidLayer) {
    start(true);
    QuorvaleButton* normal = add("normal");
    QuorvaleButton* primary = add("primary");
    QuorvaleButton* ghost = add("ghost");
    ASSERT_NE(normal->fluid(), nullptr);
    ASSERT_NE(primary->fluid(), nullptr);
    EXPECT_EQ(ghost->fluid(), nullptr);
    EXPECT_EQ(normal->fluid()->name(), "FluidGlass");
    // The layer has to draw behind the button, or it would cover the label.
    EXPECT_TRUE(normal->fluid()->is_show_behind_parent());
    const auto& m = *normal->fluid_material();
    EXPECT_FLOAT_EQ(std::get<float>(*m.get_shader_parameter("blur_amount")), 1.2f);
    EXPECT_FLOAT_EQ(std::get<float>(*m.get_shader_parameter("rim_light_blend")), 0.18f);
    const StyleBoxFlat* n = box(*normal, "normal");
    ASSERT_NE(n, nullptr);
    expect_color(n->bg_color, {0.05f, 0.08f, 0.15f, 0.16f});
    expect_color(n->border_color, UiKit::CYAN.with_alpha(0.26f));
}

TEST_F(ButtonTest, PrimaryColourTableAndAccentChanges) {
    start();
    QuorvaleButton* b = add("primary");
    // In all three colour channels hover is 0.18 above pressed, for example green 0.9678 against
    // 0.7878, and both are opaque.
    expect_color(box(*b, "hover")->bg_color, {0.18f, 0.9678f, 0.8617f, 1.0f});
    expect_color(box(*b, "pressed")->bg_color, {0.0f, 0.7878f, 0.6817f, 1.0f});
    expect_color(box(*b, "normal")->shadow_color, UiKit::CYAN.with_alpha(0.25f));
    EXPECT_EQ(box(*b, "normal")->shadow_size, 18);
    EXPECT_EQ(b->get_theme_color("font_color"), Color::rgb8(0x04, 0x15, 0x1A));
    // Keeps the address, since a rebuilt box with equal colours would pass a colour check.
    const StyleBox* before = b->get_theme_stylebox("normal").get();
    b->set_accent(palette::CYAN);  // the same accent: nothing happens
    EXPECT_EQ(b->get_theme_stylebox("normal").get(), before);
    b->set_accent(UiKit::GOLD);
    expect_color(box(*b, "normal")->bg_color, UiKit::GOLD.with_alpha(0.95f));
    expect_color(box(*b, "hover")->shadow_color, UiKit::GOLD.with_alpha(0.5f));
}

TEST_F(ButtonTest, SwitchingPrimaryToNormalClearsThePrimaryLook) {
    // With glass off the normal variant adds no boxes of its own, so an override found below would
    // be left over from primary.
    start(false);
    QuorvaleButton* b = add("primary");
    b->set_variant("normal");
    EXPECT_EQ(b->get_theme_font_size("font_size"), 22);
    EXPECT_EQ(b->get_theme_color("font_color"), UiKit::INK);
    EXPECT_FALSE(b->has_theme_override(ThemeDataType::StyleBox, "normal"));
    EXPECT_FALSE(b->has_theme_override(ThemeDataType::StyleBox, "hover"));
}

TEST_F(ButtonTest, HoverPressReleaseScalesAndClicks) {
    start();
    QuorvaleButton* b = add("normal");
    // Gives the pivot a known centre: half of 200 is the 100 expected below.
    b->set_size({200, 58});
    b->notify_mouse_entered();
    // Thirty frames at 60 a second are 0.5 s, long enough for the scale and the fluid level to
    // settle.
    h->frames(30);
    EXPECT_NEAR(b->scale().x, QuorvaleButton::HOVER_SCALE, 1e-4);
    EXPECT_NEAR(b->fluid_level(), 1.0, 1e-6);
    b->button_down.emit();
    h->frames(30);
    EXPECT_NEAR(b->scale().x, QuorvaleButton::PRESS_SCALE, 1e-4);
    EXPECT_NEAR(b->fluid_level(), 0.15, 1e-6);
    // The pointer has not left, so release goes back to the hover scale and not to 1. The click is
    // counted once for the whole press, although button_down, button_up and pressed all fire.
    b->button_up.emit();
    b->pressed.emit();
    h->frames(30);
    EXPECT_NEAR(b->scale().x, QuorvaleButton::HOVER_SCALE, 1e-4);
    EXPECT_EQ(files.clicks, 1);
    EXPECT_FLOAT_EQ(b->pivot_offset().x, 100);
    b->notify_mouse_exited();
    h->frames(30);
    EXPECT_NEAR(b->scale().x, 1.0f, 1e-4);
    const auto& m = *b->fluid_material();
    EXPECT_NEAR(std::get<float>(*m.get_shader_parameter("brightness")), 0.018f, 1e-6);
}

TEST_F(ButtonTest, ADisabledButtonKeepsItsScale) {
    start();
    QuorvaleButton* b = add("ghost");
    b->set_disabled(true);
    // The signals are sent by hand, so the button itself has to ignore them while disabled.
    b->notify_mouse_entered();
    b->button_down.emit();
    h->frames(30);
    EXPECT_FLOAT_EQ(b->scale().x, 1.0f);
}

class SegmentTest : public ::testing::Test {
  protected:
    KitFiles files;
    KitHarness h{files};
    std::vector<Variant> emitted;
    SegmentControl* make(std::vector<SegmentOption> opts, Variant current) {
        auto* s = h.tree.root()->make_child<SegmentControl>();
        s->setup(std::move(opts), std::move(current));
        s->changed.connect_unowned([this](const Variant& v) { emitted.push_back(v); });
        return s;
    }
    static std::vector<SegmentOption> fps() {
        return {{"跟随", Variant(0)},
                {"60 FPS", Variant(60)},
                {"120 FPS", Variant(120)},
                {"144 FPS", Variant(144)}};
    }
};

TEST_F(SegmentTest, NumbersMatchByValueAndTextNeverMatchesANumber) {
    // The options hold whole numbers and 60.0 is floating point, yet they match by value. The text
    // "60" below matches none of them, so no option is active.
    SegmentControl* s = make(fps(), Variant(60.0));
    EXPECT_FALSE(s->is_active(0));
    EXPECT_TRUE(s->is_active(1));
    EXPECT_EQ(s->button_at(1)->get_theme_color("font_color"), UiKit::INK);
    EXPECT_EQ(s->button_at(2)->get_theme_color("font_color"), UiKit::MUTED);
    SegmentControl* t = make(fps(), Variant("60"));
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(t->is_active(i));
}

TEST_F(SegmentTest, PressingTheActiveOptionClicksButEmitsNothing) {
    SegmentControl* s = make(fps(), Variant(60));
    s->press_option(1);
    EXPECT_EQ(files.clicks, 1);
    EXPECT_TRUE(emitted.empty());
    s->press_option(7);  // outside the options: a click, nothing else
    EXPECT_EQ(files.clicks, 2);
    EXPECT_TRUE(emitted.empty());
    s->press_option(2);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], Variant(120));
    EXPECT_TRUE(s->is_active(2));
    expect_color(box(*s->button_at(2), "normal")->border_color, UiKit::CYAN.with_alpha(0.85f));
    expect_color(box(*s->button_at(1), "normal")->border_color, Color(1, 1, 1, 0.1f));
}

TEST_F(SegmentTest, AValueNoOptionHasLeavesAllInactiveUntilThePress) {
    SegmentControl* s = make({{"宽松", Variant("宽松")}, {"标准", Variant("标准")}}, Variant("极限"));
    EXPECT_FALSE(s->is_active(0));
    EXPECT_FALSE(s->is_active(1));
    // With no option active, the first press counts as a change and is emitted.
    s->press_option(0);
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0], Variant("宽松"));
}

TEST_F(SegmentTest, SetupReusesButtonsForTheSameLabelsAndPopsTheNewValue) {
    SegmentControl* s = make(fps(), Variant(60));
    Button* second = s->button_at(2);
    // A weak reference tells whether the button was destroyed without keeping it alive; the raw
    // pointer second cannot.
    const WeakRef<Button> kept(second);
    s->setup(fps(), Variant(120));
    EXPECT_TRUE(kept.valid());
    EXPECT_EQ(s->button_at(2), second);
    h.frames(4);  // 0.067 s into the 0.09 s rise
    EXPECT_GT(second->scale().x, 1.03f);
    h.frames(40);
    EXPECT_NEAR(second->scale().x, 1.0f, 1e-4);

    auto other = fps();
    // Only the label at index 3 differs, yet the button at index 2 is destroyed too: a change in
    // the labels rebuilds the row.
    other[3].label = "240 FPS";
    s->setup(other, Variant(60));
    h.frames(1);
    EXPECT_EQ(s->button_count(), 4);
    EXPECT_FALSE(kept.valid());  // rebuilt
    h.frames(3);
    // Four frames in, a pop would show, as it did above, so a flat 1.0 means rebuilt buttons
    // appear at rest although the value changed from 120 to 60.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(s->button_at(i)->scale().x, 1.0f);
}

TEST_F(SegmentTest, TheAccentComesFromTheSongAndRefreshes) {
    files.accent = UiKit::PURPLE;
    SegmentControl* s = make(fps(), Variant(0));
    expect_color(box(*s->button_at(0), "normal")->bg_color, UiKit::PURPLE.with_alpha(0.15f));
    files.accent = UiKit::GOLD;
    // The accent was read during setup. After the song's colour changes, refresh_accent restyles
    // the buttons without a new setup.
    s->refresh_accent();
    expect_color(box(*s->button_at(0), "hover")->bg_color, UiKit::GOLD.with_alpha(0.2f));
}

class PillTest : public ::testing::Test {
  protected:
    KitFiles files;
    KitHarness h{files};
    TogglePill* pill = nullptr;
    std::vector<bool> states;
    void SetUp() override {
        pill = h.tree.root()->make_child<TogglePill>();
        pill->setup(false, UiKit::CYAN);
        pill->toggled.connect_unowned([this](bool on) { states.push_back(on); });
    }
    // Sends a press with no release, so the pill has to flip on the press itself.
    void click(MouseButton button) {
        InputEvent e;
        e.kind = InputKind::MouseButton;
        e.button = button;
        e.pressed = true;
        pill->dispatch_gui_input(e);
    }
};

TEST_F(PillTest, Geometry) {
    EXPECT_FLOAT_EQ(TogglePill::TRAVEL, 34.0f);
    EXPECT_FLOAT_EQ(TogglePill::knob_center_x(0.0), 16.0f);
    EXPECT_FLOAT_EQ(TogglePill::knob_center_x(1.0), 50.0f);
    // Unlimited, 1.5 would give 16 + 1.5 x 34 = 67. The excess past either end is cut to 0.08 of
    // the travel, 34 x 0.08 = 2.72.
    EXPECT_FLOAT_EQ(TogglePill::knob_center_x(1.5), 50.0f + 2.72f);  // overshoot drawn at most 2.72 px
    EXPECT_FLOAT_EQ(TogglePill::knob_center_x(-0.5), 16.0f - 2.72f);
    EXPECT_EQ(pill->custom_minimum_size(), (Vec2{66, 32}));
}

TEST_F(PillTest, ClicksFlipEmitAndTheKnobOvershoots) {
    click(MouseButton::Left);
    // The state flips at once, while the knob takes several frames to follow.
    EXPECT_TRUE(pill->is_on());
    double peak = 0.0;
    for (int i = 0; i < 30; ++i) {
        h.frames(1);
        peak = std::max(peak, pill->knob());
    }
    // The ease runs past the end before it settles, so code that reads knob must accept values
    // above 1.
    EXPECT_GT(peak, 1.0);
    EXPECT_NEAR(pill->knob(), 1.0, 1e-9);
    click(MouseButton::Left);
    EXPECT_EQ(states, (std::vector<bool>{true, false}));
    EXPECT_EQ(files.clicks, 2);
    h.frames(30);
    EXPECT_NEAR(pill->knob(), 0.0, 1e-9);
}

TEST_F(PillTest, OtherButtonsDoNothingAndSetupJumps) {
    click(MouseButton::Right);
    EXPECT_FALSE(pill->is_on());
    EXPECT_TRUE(states.empty());
    EXPECT_EQ(files.clicks, 0);
    // setup puts the knob at its end with no frame stepped, and emits nothing even though the
    // state goes from off to on with a listener attached.
    pill->setup(true, UiKit::GOLD);
    EXPECT_DOUBLE_EQ(pill->knob(), 1.0);
    EXPECT_TRUE(states.empty());
}

}  // namespace
}  // namespace qv
