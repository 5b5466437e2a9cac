// The kit's service: fonts and their fallbacks, the theme, the label size floor, theme colours, the
// fitting factor, generated texture pixels, noise indices, glass layers and panel backings.
#include <gtest/gtest.h>

#include <cmath>

#include "game/ui_kit/kit_match.h"
#include "game/ui_kit/ui_kit.h"
#include "kit_fixture.h"
#include "platform/core/log.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {
namespace {

using test::KitFiles;
using test::KitHarness;

TEST(UiKitFonts, AllFilesAndExo2ShareTheNumberFontAndBuildTheThemeTwice) {
    KitFiles files;
    test::add_all_fonts(files);
    files.settings.ui_font = "Exo 2";
    KitHarness h(files);
    // The fake loader returns a new font for each load, so equal pointers show that both roles
    // hold one loaded font and that Exo2.ttf was not loaded again for the UI.
    EXPECT_EQ(h.kit->font_ui(), h.kit->font_num());
    EXPECT_NE(h.kit->font_ui(), h.kit->system_font());
    // With the default settings a start builds the theme once. The saved choice of Exo 2 changes
    // the UI font and so costs a second build.
    EXPECT_EQ(h.kit->theme_builds(), 2);
    EXPECT_EQ(h.kit->theme()->default_font(), h.kit->font_ui());
    // The Gui has to hold the latest theme; if it kept the first build, controls would go on using
    // the earlier font.
    EXPECT_EQ(h.gui->theme(), h.kit->theme());
}

// The kit's system chain and the Gui's built-in theme both name the CJK collection: it is loaded once.
TEST(UiKitFonts, TheKitAndTheBuiltInThemeShareTheFacesTheyBothName) {
    KitFiles files;
    KitHarness h(files);
    const auto& built_in = h.gui->default_theme()->default_font();
    ASSERT_TRUE(built_in);
    int shared = 0;
    for (const auto& mine : h.kit->system_font()->faces()) {
        for (const auto& theirs : built_in->faces()) {
            // A face is identified by path and index together, since one collection file holds
            // several faces. Only pairs that agree in both must be the same object.
            if (mine->path() != theirs->path() || mine->index() != theirs->index()) continue;
            EXPECT_EQ(mine.get(), theirs.get()) << mine->path() << " is loaded twice";
            ++shared;
        }
    }
    // The faces depend on the fonts installed on the machine. Without a common one nothing was
    // compared, so the test reports a skip instead of a pass.
    if (shared == 0) GTEST_SKIP() << "the two chains name no installed face in common here";
}

TEST(UiKitFonts, AChoiceWhoseFileIsMissingFallsBackToRajdhaniOrStays) {
    KitFiles files;
    // Only Exo2.ttf exists, so neither the chosen Chakra Petch nor the fallback Rajdhani can be
    // loaded. The UI font stays on the system font and no second theme is built, while the number
    // font still gets its file: it does not depend on the setting.
    files.present.insert(std::string(UiKit::FONT_DIR) + "Exo2.ttf");
    files.settings.ui_font = "Chakra Petch";
    KitHarness h(files);
    EXPECT_EQ(h.kit->font_ui(), h.kit->system_font());
    EXPECT_NE(h.kit->font_num(), h.kit->system_font());
    EXPECT_EQ(h.kit->theme_builds(), 1);
}

TEST(UiKitFonts, NoFontFileLeavesEveryRoleOnTheSystemFont) {
    KitFiles files;
    KitHarness h(files);
    for (const auto& f :
         {h.kit->font_ui(), h.kit->font_display(), h.kit->font_num(), h.kit->font_alt(), h.kit->font_label()})
        EXPECT_EQ(f, h.kit->system_font());
    // Choosing a font without a file leaves the UI font as it was, so the theme is not built
    // again.
    h.kit->apply_ui_font("Exo 2");
    EXPECT_EQ(h.kit->font_ui(), h.kit->system_font());
    EXPECT_EQ(h.kit->theme_builds(), 1);
}

TEST(UiKitFonts, AnUndecodableFontFileCountsAsMissing) {
    KitFiles files;
    test::add_all_fonts(files);
    // The name stays in present, so the exists check succeeds and only the load fails.
    // has_font_file must then answer no: it reports whether the font can be used, not whether the
    // file is there.
    files.undecodable.insert(std::string(UiKit::FONT_DIR) + "Audiowide-Regular.ttf");
    KitHarness h(files);
    EXPECT_EQ(h.kit->font_display(), h.kit->system_font());
    EXPECT_FALSE(h.kit->has_font_file("Audiowide-Regular.ttf"));
    EXPECT_TRUE(h.kit->has_font_file("Rajdhani-Regular.ttf"));
}

TEST(UiKitFonts, TheThemeIsRebuiltOnlyWhenTheFontReallyChanges) {
    KitFiles files;
    test::add_all_fonts(files);
    KitHarness h(files);
    ASSERT_EQ(h.kit->theme_builds(), 1);
    // Rajdhani is already in use here, and an unknown name resolves to it, so neither call may
    // cause a build.
    h.kit->apply_ui_font("Rajdhani");
    h.kit->apply_ui_font("no such font");  // counts as Rajdhani
    EXPECT_EQ(h.kit->theme_builds(), 1);
    const auto before = h.kit->theme();
    h.kit->apply_ui_font("Chakra Petch");
    // Chakra Petch is also the font of the alternative role, and choosing it reuses that object.
    EXPECT_EQ(h.kit->font_ui(), h.kit->font_alt());
    EXPECT_EQ(h.kit->theme_builds(), 2);
    // A change of font makes a new Theme object instead of editing the old one, so a pointer to
    // the theme taken earlier does not follow the change.
    EXPECT_NE(h.kit->theme(), before);
    EXPECT_EQ(h.gui->theme(), h.kit->theme());
    // Asking again for the current choice is free: the count stays at 2.
    h.kit->apply_ui_font("Chakra Petch");
    EXPECT_EQ(h.kit->theme_builds(), 2);
}

TEST(UiKitTheme, AMissingSharedThemeWarnsAndUsesTheInlineTheme) {
    KitFiles files;
    // Has to exist before the harness, because the warning is logged while the kit starts.
    LogCapture log;
    KitHarness h(files);
    EXPECT_TRUE(log.contains("共享主题缺失，回退到代码内联主题：themes/quorvale_theme"));
    const Theme& t = *h.kit->theme();
    const auto* normal = t.find_stylebox("normal", "Button");
    // The find functions return a pointer that is null when the entry is absent, so it is checked
    // before being dereferenced.
    ASSERT_NE(normal, nullptr);
    const auto* flat = dynamic_cast<const StyleBoxFlat*>(normal->get());
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->corner_radius[0], 6);
    EXPECT_FLOAT_EQ(flat->content_margin(SIDE_LEFT), 24);
    EXPECT_EQ(*t.find_font_size("font_size", "Button"), 22);
    EXPECT_EQ(*t.find_font_size("font_size", "Label"), 24);
    EXPECT_EQ(*t.find_color("font_pressed_color", "Button"), UiKit::CYAN);
    EXPECT_EQ(*t.find_font_size("normal_font_size", "RichTextLabel"), 22);
    // No font file is present in this test, so the font roles all hold the system font. These two
    // lines show that the entries are set, not that the roles are kept apart.
    EXPECT_EQ(*t.find_font("bold_font", "RichTextLabel"), h.kit->font_alt());
    EXPECT_EQ(*t.find_font("font", "Caption"), h.kit->font_ui());
}

TEST(UiKitTheme, ThePackagedSharedThemeLoadsCleanAndLooksLikeTheInlineOne) {
    // The shipped theme and the inline fallback must not drift apart: a build without the file
    // should look the same as one with it.
    std::string inline_text;
    {
        // The inner scope ends this kit before the second one starts; only the text of its theme
        // is carried over.
        KitFiles inline_files;
        KitHarness inline_kit(inline_files);
        inline_text = ThemeFile::to_text(*inline_kit.kit->theme());
    }
    KitFiles files;
    files.theme_file = std::string(QV_TEST_RESOURCE_DIR) + "/" + std::string(UiKit::SHARED_THEME_PATH);
    // Placed before the harness so that messages from loading the theme file are captured. Each
    // one becomes a failure with its own text, which shows what was wrong with the file.
    LogCapture log;
    KitHarness h(files);
    for (const auto& e : log.entries()) ADD_FAILURE() << "the packaged theme logged: " << e.message;
    // The themes come from two kits and hold different objects, so they are compared in their
    // saved text form and not by pointer.
    EXPECT_EQ(ThemeFile::to_text(*h.kit->theme()), inline_text);
}

TEST(UiKitTheme, ThemeColoursTableAndFollowTheSong) {
    struct Row {
        const char* value;
        std::optional<Color> want;
    };
    const Row rows[] = {{"极光青", Color::from_html("#00F5D4")},
                        {"霓虹紫", Color::from_html("#9B5DE5")},
                        {"洋红", Color::from_html("#F15BB5")},
                        {"琥珀", Color::from_html("#FFD166")},
                        {"深海蓝", Color::from_html("#3A86FF")},
                        {"跟随曲目", std::nullopt},
                        {"", std::nullopt},
                        {"cyan", std::nullopt}};
    // An empty or unknown value gives the same nullopt as the choice to follow the song, so a
    // caller cannot tell these cases apart from the result.
    for (const Row& r : rows) EXPECT_EQ(UiKit::theme_color(r.value), r.want) << r.value;
}

TEST(UiKitLabels, SizeFloorDependsOnTheTextAtCreation) {
    KitFiles files;
    KitHarness h(files);
    struct Row {
        const char* text;
        int asked;
        int want;
    };
    // The floor of 14 applies from two characters on, and characters are counted, not bytes: a
    // single Chinese character takes three bytes in UTF-8 and still keeps its 9, while two of them
    // go from 10 to 14. Sizes above the floor are left alone.
    const Row rows[] = {{"", 11, 11}, {"A", 10, 10},    {"AB", 10, 14},
                        {"锁", 9, 9}, {"锁定", 10, 14}, {"Long caption", 30, 30}};
    for (const Row& r : rows) {
        auto l = h.kit->label(r.text, r.asked);
        EXPECT_EQ(l->get_theme_font_size("font_size"), r.want) << r.text;
    }
    // micro_label has the same floor, so a long caption gets 14. The single digit below keeps its
    // 12.
    EXPECT_EQ(h.kit->micro_label("CAPTION")->get_theme_font_size("font_size"), 14);
    EXPECT_EQ(h.kit->display_label("7", 12)->get_theme_font_size("font_size"), 12);
    auto later = h.kit->label("", 11);
    // Setting a text later does not apply the floor again. A label that starts empty and is filled
    // afterwards keeps the size it was asked for, so a small label that must stay small can be
    // created without text.
    later->set_text("now a long text");
    EXPECT_EQ(later->get_theme_font_size("font_size"), 11);
}

TEST(UiKitLabels, RolesPickTheirFonts) {
    KitFiles files;
    test::add_all_fonts(files);
    KitHarness h(files);
    EXPECT_EQ(h.kit->display_label("12")->get_theme_font("font"), h.kit->font_num());
    EXPECT_EQ(h.kit->micro_label("ab")->get_theme_font("font"), h.kit->font_label());
    // The last argument switches a label to the display font.
    EXPECT_EQ(h.kit->label("ab", 22, UiKit::INK, true)->get_theme_font("font"), h.kit->font_display());
    // A plain label carries no font of its own, so it follows the theme when the font changes.
    EXPECT_FALSE(h.kit->body_label("ab")->has_theme_override(ThemeDataType::Font, "font"));
}

TEST(UiKitLayout, FitFactorTable) {
    struct Row {
        Vec2 panel, visible;
        float margin;
        std::optional<float> want;
    };
    // The factor is the smaller of (visible - 2 * margin) / panel over the two axes, capped at 1.
    // First row: 720 - 32 = 688 and 688 / 760 = 0.905, while the width would allow 1248 / 900.
    // Third row: the width decides, 1248 / 1400 = 0.891. A width of 1, in the panel or in the
    // visible area, gives no factor at all, so a caller has to handle nullopt.
    const Row rows[] = {{{900, 760}, {1280, 720}, 16, 688.0f / 760.0f},
                        {{900, 760}, {1920, 1080}, 16, 1.0f},
                        {{1400, 400}, {1280, 720}, 16, 1248.0f / 1400.0f},
                        {{1, 500}, {1280, 720}, 16, std::nullopt},
                        {{500, 500}, {1, 720}, 16, std::nullopt}};
    for (const Row& r : rows) {
        const auto k = UiKit::fit_factor(r.panel, r.visible, r.margin);
        // Stops the test on a mismatch, so the expected value below is dereferenced only when it
        // is set.
        ASSERT_EQ(k.has_value(), r.want.has_value());
        if (k) {
            EXPECT_NEAR(*k, *r.want, 1e-6);
        }
    }
    EXPECT_NEAR(*UiKit::fit_factor({900, 760}, {1280, 720}, 16), 0.9053f, 5e-5);
}

TEST(UiKitTextures, CircleAndRingPixels) {
    const Color c(0.2f, 0.4f, 0.6f, 0.3f);
    // The image is wider than the disc: 2 * 9 + 4 = 22 leaves 2 px free on each side for the soft
    // edge. For the radius of 12 further down the same sum gives 28.
    const Image disc = UiKit::circle_image(c, 9, false);
    EXPECT_EQ(disc.width(), 22);
    EXPECT_EQ(disc.height(), 22);
    // Pixel centres lie at half coordinates, so (11, 11) is 0.5 px off the middle on both axes and
    // well inside the disc.
    const Color centre = disc.get_pixel(11, 11);
    EXPECT_NEAR(centre.a, 1.0f, 1e-2);  // the colour's own alpha is not used
    EXPECT_NEAR(centre.b, 0.6f, 1e-2);
    EXPECT_NEAR(disc.get_pixel(0, 0).a, 0.0f, 1e-6);
    // Pixel (20, 11): centre (20.5, 11.5), d = 9.5 -> alpha clamp(9 - 9.5 + 0.5) = 0.
    EXPECT_NEAR(disc.get_pixel(20, 11).a, 0.0f, 1e-2);
    // Pixel (19, 11): d = hypot(8.5, 0.5) -> alpha 9 - d + 0.5.
    EXPECT_NEAR(disc.get_pixel(19, 11).a, 9.5f - std::hypot(8.5f, 0.5f), 1.0f / 255);

    // The same outline as a disc, but its alpha is multiplied by a factor that is 0 up to 7.5 px
    // from the middle, which leaves the centre open.
    const Image ring = UiKit::circle_image(c, 12, true);
    EXPECT_EQ(ring.width(), 28);
    EXPECT_NEAR(ring.get_pixel(14, 14).a, 0.0f, 1e-6);
    // d = 10.5: ring factor clamp(10.5 - 7.5) = 1, disc alpha 1.
    EXPECT_NEAR(ring.get_pixel(24, 14).a, 1.0f, 1e-2);
    // d = hypot(7.5, 0.5): ring factor d - 7.5, just above 0.
    EXPECT_NEAR(ring.get_pixel(21, 14).a, std::hypot(7.5f, 0.5f) - 7.5f, 1.0f / 255);
}

TEST(UiKitTextures, GlowPixels) {
    const Image glow = UiKit::glow_image();
    ASSERT_EQ(glow.width(), 64);
    // (31, 31): d = hypot(0.5, 0.5) / 32; a = 1 - d; alpha = a^2 (3 - 2a).
    const float d = std::hypot(0.5f, 0.5f) / 32.0f, a = 1.0f - d;
    EXPECT_NEAR(glow.get_pixel(31, 31).a, a * a * (3 - 2 * a), 1.0f / 255);
    // The corner lies outside the circle: d = hypot(31.5, 31.5) / 32 = 1.39, so a would be -0.39.
    // The curve would turn that into an alpha of about 0.58, which is why a has to be held at 0
    // before the curve is applied.
    EXPECT_NEAR(glow.get_pixel(0, 0).a, 0.0f, 1e-6);
    // Halfway out: d = 16.51 / 32 = 0.516, so a2 = 0.484 and the alpha is 0.484^2 * (3 - 0.968) =
    // 0.476.
    const float dx = std::hypot(48.5f - 32.0f, 31.5f - 32.0f) / 32.0f, a2 = 1.0f - dx;
    EXPECT_NEAR(glow.get_pixel(48, 31).a, a2 * a2 * (3 - 2 * a2), 1.0f / 255);
}

TEST(UiKitTextures, CachedPerColourRadiusAndRing) {
    KitFiles files;
    KitHarness h(files);
    const auto a = h.kit->circle_texture(UiKit::CYAN, 9);
    // Compares the shared objects, not their pixels: a repeated call must return the cached
    // texture, and a different colour or ring flag must not hit the same entry.
    EXPECT_EQ(a, h.kit->circle_texture(UiKit::CYAN, 9));
    EXPECT_NE(a, h.kit->circle_texture(UiKit::CYAN, 9, true));
    EXPECT_NE(a, h.kit->circle_texture(UiKit::GOLD, 9));
    EXPECT_EQ(h.kit->glow_texture(), h.kit->glow_texture());
    EXPECT_EQ(h.kit->white_texture()->width(), 2);
    EXPECT_EQ(h.kit->white_texture()->image().get_pixel(1, 1), Color(1, 1, 1, 1));
}

TEST(UiKitTextures, NoiseIndexWrapsAndGeneratesWhenMissing) {
    KitFiles files;
    KitHarness h(files);
    // The index wraps over five images: 5 becomes 0 and -1 becomes 4. The % operator of C++ gives
    // -1 for -1 % 5, so a negative index needs more than a plain remainder.
    EXPECT_EQ(h.kit->glass_noise(5), h.kit->glass_noise(0));
    EXPECT_EQ(h.kit->glass_noise(-1), h.kit->glass_noise(4));
    EXPECT_NE(h.kit->glass_noise(1), h.kit->glass_noise(2));
    EXPECT_EQ(h.kit->glass_noise(0)->width(), 256);  // generated: the images are not packaged here
    EXPECT_EQ(h.kit->quorvale_noise(), h.kit->glass_noise(0));
}

TEST(UiKitTextures, APackagedNoiseImageIsUsed) {
    KitFiles files;
    // Only one of the images is present. A width of 4 marks the fixture's texture and 256 a
    // generated one, so each index decides for itself whether to load or to generate.
    files.present.insert(std::string(UiKit::NOISE_PATHS[3]));
    KitHarness h(files);
    EXPECT_EQ(h.kit->glass_noise(3)->width(), 4);
    EXPECT_EQ(h.kit->glass_noise(2)->width(), 256);
}

TEST(UiKitGlass, ASecondCallUpdatesTheOneLayer) {
    KitFiles files;
    KitHarness h(files);
    auto* panel = h.tree.root()->make_child<PanelContainer>();
    // A PanelContainer places its children inside the content margins of its style, so a layer
    // that is to cover the panel needs negative offsets. The checks at the end rest on the margins
    // of this style.
    panel->add_theme_stylebox_override("panel", h.kit->glass_style());
    TextureRect* first = h.kit->add_liquid_glass(panel, UiKit::CYAN, 16, 0.9f, 0);
    ASSERT_NE(first, nullptr);
    // Each argument differs from the first call, so an update that skipped one of them would leave
    // an old value for the checks below to find.
    TextureRect* second = h.kit->add_liquid_glass(panel, UiKit::GOLD, 1, 0.5f, 2);
    EXPECT_EQ(first, second);
    int hosts = 0;
    // The comparison adds 1 for each child with that name; a second host would make it 2.
    for (const auto& c : panel->children()) hosts += c->name() == "LiquidGlassHost";
    EXPECT_EQ(hosts, 1);
    EXPECT_EQ(panel->child(0)->name(), "LiquidGlassHost");
    EXPECT_EQ(panel->child(0)->child_count(), 1);
    const auto& m = *second->material();
    EXPECT_EQ(std::get<Color>(*m.get_shader_parameter("accent")), UiKit::GOLD);
    EXPECT_FLOAT_EQ(std::get<float>(*m.get_shader_parameter("opacity")), 0.5f);
    // The 1 passed in arrives as 0, so the shader does not receive the caller's number unchanged.
    EXPECT_FLOAT_EQ(std::get<float>(*m.get_shader_parameter("corner_radius")), 0.0f);
    EXPECT_EQ(std::get<std::shared_ptr<Texture>>(*m.get_shader_parameter("pores_tex")),
              h.kit->glass_noise(2));
    // A glass style's margins 30/26 push the layer out by 28/24.
    EXPECT_FLOAT_EQ(second->offset(SIDE_LEFT), -28);
    // Each offset is 2 px smaller than its margin, so the glass ends 2 px inside the panel's edge:
    // 26 - 24 = 2 here.
    EXPECT_FLOAT_EQ(second->offset(SIDE_TOP), -24);
    EXPECT_FLOAT_EQ(second->offset(SIDE_RIGHT), 28);
    EXPECT_FLOAT_EQ(second->offset(SIDE_BOTTOM), 24);
}

TEST(UiKitGlass, RectSizeFollowsTheHostAndANoStylePanelIsCoveredExactly) {
    KitFiles files;
    KitHarness h(files);
    // A plain Control has no panel style and therefore no margins to reach across, so the offsets
    // stay 0.
    auto* panel = h.tree.root()->make_child<Control>();
    panel->set_size({300, 200});
    TextureRect* layer = h.kit->add_liquid_glass(panel);
    ASSERT_NE(layer, nullptr);
    // The shader gets its size from the laid-out layer, so the tree has to run before rect_size is
    // read. The same holds after the resize below.
    h.frames(2);
    EXPECT_FLOAT_EQ(layer->offset(SIDE_LEFT), 0);
    const Vec2 rs = std::get<Vec2>(*layer->material()->get_shader_parameter("rect_size"));
    EXPECT_FLOAT_EQ(rs.x, 300);
    EXPECT_FLOAT_EQ(rs.y, 200);
    panel->set_size({500, 120});
    h.frames(2);
    const Vec2 rs2 = std::get<Vec2>(*layer->material()->get_shader_parameter("rect_size"));
    EXPECT_FLOAT_EQ(rs2.x, 500);
    EXPECT_FLOAT_EQ(rs2.y, 120);
}

TEST(UiKitGlass, OffAddsNothingAndSwitchingHidesOnlyExistingLayers) {
    KitFiles files;
    files.settings.glass = false;
    KitHarness h(files);
    EXPECT_FALSE(h.kit->glass_enabled());
    auto* bare = h.tree.root()->make_child<PanelContainer>();
    // With glass switched off the result is null and the panel stays untouched, so a caller must
    // not use the returned layer unchecked.
    EXPECT_EQ(h.kit->add_liquid_glass(bare), nullptr);
    EXPECT_EQ(bare->child_count(), 0);
    h.kit->set_glass_enabled(true);
    EXPECT_EQ(bare->child_count(), 0);  // panels built while off stay without glass
    auto* glassy = h.tree.root()->make_child<PanelContainer>();
    TextureRect* layer = h.kit->add_liquid_glass(glassy);
    ASSERT_NE(layer, nullptr);
    // Switching off hides the host but keeps it in the panel, which is why the same layer can come
    // back when glass is switched on again.
    h.kit->set_glass_enabled(false);
    EXPECT_FALSE(glassy->child(0)->as<CanvasItem>()->is_visible());
    h.kit->set_glass_enabled(true);
    EXPECT_TRUE(glassy->child(0)->as<CanvasItem>()->is_visible());
    // Glass is on at this point, so the null result comes from the missing panel and not from the
    // setting.
    EXPECT_EQ(h.kit->add_liquid_glass(nullptr), nullptr);
}

TEST(UiKitGlass, PanelBackingGoesWhereAskedAndNeedsItsImage) {
    KitFiles files;
    files.present.insert(std::string(UiKit::GLASS_DIR) + "panel_lg.png");
    KitHarness h(files);
    auto* panel = h.tree.root()->make_child<PanelContainer>();
    // panel_md is not in the fake folder. Without its image no backing node is added, instead of
    // one that would show nothing.
    EXPECT_EQ(h.kit->add_panel_backing(panel, "panel_md", 0.12f, 1), nullptr);
    EXPECT_EQ(panel->child_count(), 0);
    ASSERT_NE(h.kit->add_panel_backing(panel, "panel_lg", 0.12f, 1), nullptr);
    // Position 1 was asked for, but an empty panel has no child to come after, so the position is
    // reduced to 0.
    EXPECT_EQ(panel->child(0)->name(), "PanelBacking");  // an empty panel: position 0
    panel->queue_free_children();
    // queue_free_children only marks the children; they leave the tree when a frame runs.
    h.frames(1);
    auto* other = h.tree.root()->make_child<PanelContainer>();
    h.kit->add_liquid_glass(other);
    // With the glass host at 0, position 1 places the backing directly after it.
    h.kit->add_panel_backing(other, "panel_lg", 0.12f, 1);
    ASSERT_EQ(other->child_count(), 2);
    EXPECT_EQ(other->child(0)->name(), "LiquidGlassHost");
    EXPECT_EQ(other->child(1)->name(), "PanelBacking");
}

TEST(KitMatch, ValuesAndColours) {
    // Numbers are compared by value across integer and floating types, but a text never equals a
    // number and an empty Variant does not count as 0.
    EXPECT_TRUE(values_match(Variant(60), Variant(60.0)));
    EXPECT_TRUE(values_match(Variant(int64_t{120}), Variant(120)));
    EXPECT_FALSE(values_match(Variant(60), Variant(61.0)));
    EXPECT_FALSE(values_match(Variant("60"), Variant(60)));
    EXPECT_TRUE(values_match(Variant("标准"), Variant(std::string("标准"))));
    EXPECT_FALSE(values_match(Variant(), Variant(0)));
    // The way through hex text rounds each channel to 8 bits, so the match has to accept a small
    // difference. The two checks below limit it from above: a lightening of 0.01 must already
    // count as another colour.
    EXPECT_TRUE(colors_match(UiKit::CYAN, Color::from_html(UiKit::CYAN.to_html()).value()));  // via text
    EXPECT_FALSE(colors_match(UiKit::CYAN, UiKit::CYAN.with_alpha(0.5f)));
    EXPECT_FALSE(colors_match(UiKit::CYAN, UiKit::CYAN.lightened(0.01f)));
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(UiKitLayout, FitPanelScalesTheHostAndRefitsWhenThePanelResizes) {
    test::KitFiles files;
    test::KitHarness h(files, {1280, 720});
    auto* host = h.tree.root()->make_child<Control>();
    host->set_size({1280, 720});
    auto* panel = host->make_child<Control>();
    panel->set_size({900, 760});
    h.kit->fit_panel_to_viewport(host, panel);
    // Height is the tighter side: 720 - 32 = 688 for 760, a scale of 0.905. The width would allow
    // 1248 / 900.
    EXPECT_NEAR(host->scale().x, 688.0f / 760.0f, 1e-6);
    // Half of the host's width of 1280, so it shrinks towards its middle and not towards the left
    // edge.
    EXPECT_FLOAT_EQ(host->pivot_offset().x, 640);
    // There is no second fit call: resizing the panel alone must bring the refit. 688 / 400 would
    // be 1.72, which the cap brings back to 1.
    panel->set_size({600, 400});
    EXPECT_FLOAT_EQ(host->scale().x, 1.0f);        // never enlarges
    h.kit->fit_panel_to_viewport(nullptr, panel);  // nothing to fit: no crash
}

TEST(UiKitSliders, StyleSliderTakesTheAccentAndReplacesItOnARecolour) {
    test::KitFiles files;
    test::KitHarness h(files);
    auto* s = h.tree.root()->make_child<HSlider>();
    h.kit->style_slider(s, UiKit::GOLD);
    EXPECT_EQ(dynamic_cast<const StyleBoxFlat*>(s->get_theme_stylebox("grabber_area").get())->bg_color,
              UiKit::GOLD);
    // The same pointer as a direct call with radius 9, so sliders of one colour share the cached
    // texture.
    EXPECT_EQ(s->get_theme_icon("grabber"), h.kit->circle_texture(UiKit::GOLD, 9));
    // 24 is the width of a circle of radius 10 by the rule 2 * r + 4, against 22 for the normal
    // grabber.
    EXPECT_EQ(s->get_theme_icon("grabber_highlight")->width(), 24);
    EXPECT_FLOAT_EQ(s->custom_minimum_size().y, 26);
    // Styling the same slider again has to replace the earlier colour; a style that kept its first
    // override would still be gold.
    h.kit->style_slider(s, UiKit::PURPLE);
    EXPECT_EQ(dynamic_cast<const StyleBoxFlat*>(s->get_theme_stylebox("grabber_area").get())->bg_color,
              UiKit::PURPLE);
}

TEST(UiKitLines, GlowLineIsMarkedAndFadesAtBothEnds) {
    test::KitFiles files;
    test::KitHarness h(files);
    auto* parent = h.tree.root()->make_child<VBoxContainer>();
    Control* holder = h.kit->add_glow_line(parent, UiKit::CYAN, 2);
    ASSERT_NE(holder, nullptr);
    EXPECT_FLOAT_EQ(holder->custom_minimum_size().y, 2);
    const Node* line = holder->child(0);
    // The mark sits on the line itself, the holder's first child, and not on the holder that is
    // returned.
    EXPECT_TRUE(line->get_meta("glow_line").as_bool());
    const Image& img = line->as<TextureRect>()->texture()->image();
    EXPECT_NEAR(img.get_pixel(0, 0).a, 0.0f, 0.01f);
    // The brightest point in the middle reaches 0.9, not full opacity. Dividing the width by two
    // keeps the check independent of the image's size.
    EXPECT_NEAR(img.get_pixel(img.width() / 2, 0).a, 0.9f, 0.02f);
    EXPECT_NEAR(img.get_pixel(img.width() - 1, 0).a, 0.0f, 0.01f);
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

TEST(UiKitButtons, ModeChipIsAFixedSizeToggleAndItsLockTagObeysTheSizeFloor) {
    test::KitFiles files;
    test::KitHarness h(files);
    // With both flags set the chip starts pressed and carries the lock tag.
    auto chip = h.kit->mode_chip("01", "Title", "sub", true, true);
    EXPECT_TRUE(chip->is_toggle_mode());
    EXPECT_TRUE(chip->is_pressed());
    EXPECT_EQ(chip->focus_mode(), FocusMode::None);
    EXPECT_EQ(chip->custom_minimum_size(), (Vec2{250, 92}));
    const auto* normal = dynamic_cast<const StyleBoxFlat*>(chip->get_theme_stylebox("normal").get());
    ASSERT_NE(normal, nullptr);
    // The pressed chip has a left border of 3 px where the idle one at the end has 1, so the thick
    // edge marks the chosen chip.
    EXPECT_EQ(normal->border_width[SIDE_LEFT], 3);
    EXPECT_EQ(normal->border_width[SIDE_TOP], 1);
    const Label* lock = nullptr;
    // Searches the whole subtree by text, so the test does not depend on where in the chip the tag
    // is placed.
    chip->walk([&lock](Node& n) {
        if (auto* l = n.as<Label>(); l && l->text() == "锁定") lock = l;
    });
    ASSERT_NE(lock, nullptr);
    // The tag has two characters, so the label floor raises it to 14.
    EXPECT_EQ(lock->get_theme_font_size("font_size"), 14);
    auto idle = h.kit->mode_chip("02", "Title", "sub", false, false);
    EXPECT_FALSE(idle->is_pressed());
    EXPECT_EQ(
        dynamic_cast<const StyleBoxFlat*>(idle->get_theme_stylebox("normal").get())->border_width[SIDE_LEFT],
        1);
}

}  // namespace
}  // namespace qv
