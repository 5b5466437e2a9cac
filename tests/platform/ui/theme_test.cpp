/*
 * Checks how a control finds its theme items and how themes are edited, copied, parsed and
 * written, along with the shapes style boxes draw. The lookup tests attach themes to the window
 * root and to controls, then remove sources or items to see which one answers next. The file tests
 * parse text under a LogCapture, so that refused lines show up as counted warnings. Items a theme
 * lacks come back from its find methods as null, which is why some results are tested before use.
 */
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/text/font_file.h"
#include "platform/text/system_font.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/label.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/theme_file.h"
#include "ui_fixture.h"

namespace qv {
namespace {

// Distinct colours let a lookup result name the source it came from.
const Color RED(1, 0, 0), GREEN(0, 1, 0), BLUE(0, 0, 1), GOLD(1, 0.8f, 0), GREY(0.5f, 0.5f, 0.5f);

// Walks the lookup order from most to least specific by removing one source at a time.
TEST_F(UiTest, LookupOrderFromOverrideToDefault) {
    auto root_theme = std::make_shared<Theme>();
    root_theme->set_color("font_color", "Label", GREY);
    gui->set_theme(root_theme);
    auto outer = std::make_shared<Theme>();
    outer->set_color("font_color", "Label", BLUE);
    auto inner = std::make_shared<Theme>();
    inner->set_color("font_color", "Label", GREEN);

    auto* screen = add<VBoxContainer>();
    auto* panel = screen->make_child<VBoxContainer>();
    auto* label = panel->make_child<Label>("x");
    screen->set_theme(outer);
    panel->set_theme(inner);
    label->add_theme_color_override("font_color", RED);

    EXPECT_EQ(label->get_theme_color("font_color"), RED) << "override first";
    label->remove_theme_override(ThemeDataType::Color, "font_color");
    EXPECT_FALSE(label->has_theme_override(ThemeDataType::Color, "font_color"));
    EXPECT_EQ(label->get_theme_color("font_color"), GREEN) << "then the nearest theme";
    // The inner theme stays attached and loses just this item, so the search has to go on past a
    // theme that has no answer. The next step detaches a whole theme instead.
    inner->clear_item(ThemeDataType::Color, "font_color", "Label");
    EXPECT_EQ(label->get_theme_color("font_color"), BLUE) << "then themes further up";
    screen->set_theme(nullptr);
    EXPECT_EQ(label->get_theme_color("font_color"), GREY) << "then the window root's";
    gui->set_theme(nullptr);
    EXPECT_EQ(label->get_theme_color("font_color"),
              gui->default_theme()->find_color("font_color", "Label")[0])
        << "then the built-in default";
    // A colour found nowhere reads as opaque black. Since a theme could set that very colour,
    // has_theme_item() is what tells a missing item from a black one.
    EXPECT_EQ(label->get_theme_color("no_such_item"), Color(0, 0, 0, 1));
    EXPECT_FALSE(label->has_theme_item(ThemeDataType::Color, "no_such_item"));
}

// The built-in theme's font loads its faces from the tree's library, so a face another font of the
// tree already holds is that same face, not a second copy with its own mapping and FreeType state.
TEST_F(UiTest, TheBuiltInThemeTakesItsFacesFromTheTreesLibrary) {
    auto* label = add<Label>("x");
    const std::shared_ptr<Font> font = label->get_theme_font("font");
    ASSERT_TRUE(font);
    EXPECT_EQ(font, gui->default_theme()->default_font());
    EXPECT_EQ(font->library(), tree.fonts());
    // This stops the test when the list is empty, because the code below takes its front element.
    ASSERT_FALSE(font->faces().empty()) << "no font of the built-in chain is installed";
    for (const auto& face : font->faces())
        EXPECT_EQ(tree.fonts()->load_face(face->path(), face->index()).get(), face.get()) << face->path();
    // Asking for the first face by its family name should resolve to one face, and the pointer
    // comparison then shows it is the same object rather than an equal one.
    const SystemFont other(tree.fonts(), {font->faces().front()->family_name()});
    ASSERT_EQ(other.faces().size(), 1u);
    EXPECT_EQ(other.faces().front().get(), font->faces().front().get())
        << "a second font of the tree shares the face";

    // Outside a tree with a Gui no theme of last resort (nor a library of its own) is made.
    Label loose("x");
    // Without a tree the getters return null or zero, so code that asks a loose control for a font
    // or style box has to allow for that.
    EXPECT_EQ(loose.get_theme_font("font"), nullptr);
    EXPECT_EQ(loose.get_theme_stylebox("normal", "Button"), nullptr);
    EXPECT_EQ(loose.get_theme_font_size("font_size"), 0);
}

TEST_F(UiTest, TypeVariationsAndClassChains) {
    auto theme = std::make_shared<Theme>();
    theme->set_type_variation("Title", "Label");
    // Faint is tied to Caption before Caption is given its own base, so chains must not depend on
    // the order of registration.
    theme->set_type_variation("Faint", "Caption");
    theme->set_type_variation("Caption", "Label");
    theme->set_font_size("font_size", "Label", 24);
    theme->set_font_size("font_size", "Title", 46);
    theme->set_color("font_color", "Label", GREY);
    theme->set_color("font_color", "Caption", GOLD);
    // An empty style box works as a marker here: the test recognises it by its type when the
    // slider's lookup returns it.
    theme->set_stylebox("slider", "Slider", std::make_shared<StyleBoxEmpty>());
    gui->set_theme(theme);

    auto* title = add<Label>("T");
    title->set_theme_type_variation("Title");
    auto* faint = add<Label>("F");
    faint->set_theme_type_variation("Faint");
    auto* plain = add<Label>("P");
    EXPECT_EQ(title->get_theme_font_size("font_size"), 46) << "the variation's own item";
    EXPECT_EQ(title->get_theme_color("font_color"), GREY) << "its base type fills the gaps";
    EXPECT_EQ(faint->get_theme_color("font_color"), GOLD) << "variations chain through bases";
    // Neither Faint nor Caption has a font size, so the search follows the chain down to Label and
    // finds 24.
    EXPECT_EQ(faint->get_theme_font_size("font_size"), 24);
    EXPECT_EQ(plain->get_theme_font_size("font_size"), 24);
    EXPECT_EQ(plain->get_theme_color("font_color", "Caption"), GOLD) << "an explicit type";

    auto* slider = add<HSlider>();
    EXPECT_TRUE(slider->get_theme_stylebox("slider") != nullptr);
    EXPECT_TRUE(dynamic_cast<StyleBoxEmpty*>(slider->get_theme_stylebox("slider").get()))
        << "HSlider falls back to its Slider type before the default theme";

    theme->set_default_font_size(31);
    // Label's own size has to go first, because an item found for the type comes before the
    // theme's default size.
    theme->clear_item(ThemeDataType::FontSize, "font_size", "Label");
    EXPECT_EQ(plain->get_theme_font_size("font_size"), 31) << "the theme's default size";
    auto font = FontFile::load(std::make_shared<FontLibrary>(),
                               "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");
    theme->set_default_font(font);
    EXPECT_EQ(plain->get_theme_font("font"), font) << "the theme's default font";
}

TEST_F(UiTest, ChangesReachControlsThroughTheCache) {
    auto theme = std::make_shared<Theme>();
    theme->set_constant("separation", "VBoxContainer", 4);
    gui->set_theme(theme);
    auto* box = add<VBoxContainer>();
    auto* a = box->make_child<Control>();
    auto* b = box->make_child<Control>();
    a->set_custom_minimum_size({10, 10});
    b->set_custom_minimum_size({10, 10});
    settle();
    // The second child sits below the first one's height of 10 plus the separation of 4.
    EXPECT_EQ(b->position().y, 14.0f);
    theme->set_constant("separation", "VBoxContainer", 20);  // changed in place
    // A step of zero seconds runs the layout without advancing time. The second child moves to 10
    // + 20 = 30, and the later override, which goes before the theme, gives 10 - 12 = -2.
    tree.step(0.0);
    EXPECT_EQ(b->position().y, 30.0f) << "a theme edit relayouts on the next frame";
    box->add_theme_constant_override("separation", -12);
    tree.step(0.0);
    EXPECT_EQ(b->position().y, -2.0f);
}

// Style boxes are held by shared pointer, so copying the pointers alone would let an edit of the
// copy reach the original. The test therefore changes the copy's box in place as well as replacing
// a plain colour.
TEST(Theme, DuplicateIsDeep) {
    Theme t;
    auto box = std::make_shared<StyleBoxFlat>();
    box->bg_color = RED;
    t.set_stylebox("normal", "Button", box);
    t.set_color("font_color", "Button", GREEN);
    t.set_type_variation("Number", "Label");
    auto copy = t.duplicate();
    auto* copied = dynamic_cast<StyleBoxFlat*>(copy->find_stylebox("normal", "Button")->get());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, box.get());
    copied->bg_color = BLUE;
    copy->set_color("font_color", "Button", BLUE);
    EXPECT_EQ(box->bg_color, RED) << "the original's style box is untouched";
    EXPECT_EQ(*t.find_color("font_color", "Button"), GREEN);
    EXPECT_EQ(copy->type_variation_base("Number"), "Label");
}

TEST(ThemeFile, ParsesRoundTripsAndSkipsBadLines) {
    LogCapture log;
    const char* text = R"(# a test theme
default_font = system: Noto Sans CJK SC, Noto Sans
default_font_size = 18
variation Title = Label
[Label]
color font_color = #e8ecf5
font_size font_size = 24
constant outline_size = 2
[Button]
style normal = flat bg=#10182aff border=3,1,1,1 border_color=#ffffff22 radius=8 detail=12 margin=14,6,14,6 shadow=#00000080 shadow_size=8 shadow_offset=0,8 aa=1
style focus = empty
color font_color = not-a-colour
this line is nonsense
constant = 4
)";
    auto theme = ThemeFile::parse(text, std::make_shared<FontLibrary>());
    ASSERT_TRUE(theme);
    // The bad lines are the invalid colour, the one without any known form and the constant
    // without a name. The parser skips them and still returns a theme with the rest.
    EXPECT_EQ(log.warnings(), 3) << "one per bad line";
    // The warning text gives the line number counted from 1, with the comment at the top included.
    // The nameless constant is on the fourteenth line.
    EXPECT_TRUE(log.contains("第 14 行"));
    EXPECT_EQ(theme->default_font_size(), 18);
    ASSERT_TRUE(theme->default_font());
    EXPECT_EQ(theme->type_variation_base("Title"), "Label");
    EXPECT_EQ(*theme->find_font_size("font_size", "Label"), 24);
    EXPECT_EQ(*theme->find_constant("outline_size", "Label"), 2);
    EXPECT_EQ(*theme->find_color("font_color", "Label"), *Color::from_html("e8ecf5"));
    auto* normal = dynamic_cast<StyleBoxFlat*>(theme->find_stylebox("normal", "Button")->get());
    ASSERT_NE(normal, nullptr);
    // Lists of four start with left and then top, so border=3,1,1,1 thickens the left side alone.
    EXPECT_EQ(normal->border_width[SIDE_LEFT], 3);
    EXPECT_EQ(normal->border_width[SIDE_TOP], 1);
    EXPECT_EQ(normal->corner_radius[CORNER_BOTTOM_LEFT], 8);
    EXPECT_EQ(normal->corner_detail, 12);
    EXPECT_EQ(normal->shadow_size, 8);
    EXPECT_EQ(normal->shadow_offset, Vec2(0, 8));
    // The margin written in the file takes the place of the border width of 3.
    EXPECT_EQ(normal->get_margin(SIDE_LEFT), 14.0f);
    EXPECT_TRUE(dynamic_cast<StyleBoxEmpty*>(theme->find_stylebox("focus", "Button")->get()));
    // A refused value leaves no item behind, so a lookup can go on to other sources instead of
    // finding a wrong colour.
    EXPECT_FALSE(theme->find_color("font_color", "Button"));

    const std::string written = ThemeFile::to_text(*theme);
    LogCapture quiet;
    auto again = ThemeFile::parse(written, std::make_shared<FontLibrary>());
    EXPECT_EQ(quiet.warnings(), 0) << written;
    // Comparing the two written texts covers the whole theme without a comparison of Theme
    // objects. It relies on to_text() giving the same order for the same content.
    EXPECT_EQ(ThemeFile::to_text(*again), written) << "a written theme reads back the same";
    EXPECT_EQ(ThemeFile::load("/nonexistent/theme.qvtheme", std::make_shared<FontLibrary>()), nullptr);
}

// Measures that are no finite number or would not fit an integer are refused with the line, never cast.
TEST(ThemeFile, MeasuresBeyondRangeAreRefused) {
    // The values cover numbers too large for an integer, infinities and nan. Some are hidden in a
    // later part of a list, so checking the first number would not be enough. -3e9 is finite, but
    // lies below the 32-bit minimum of -2147483648.
    const char* values[] = {"border=1e40",       "radius=nan", "border=inf",         "radius=-3e9",
                            "border=1,1,1,-inf", "expand=nan", "shadow_offset=0,inf"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        // A new capture for each value keeps the count at one per refused line, and the trace
        // above names the value that failed.
        LogCapture log;
        auto theme = ThemeFile::parse(std::string("[Button]\nstyle normal = flat ") + value + "\n",
                                      std::make_shared<FontLibrary>());
        ASSERT_TRUE(theme);
        EXPECT_EQ(log.warnings(), 1) << "the line is refused";
    }
    LogCapture log;
    // Two billion is still below the 32-bit maximum of 2147483647, so the limit must not be drawn
    // too tightly. The negative radius is within range too and does not cause the line to be
    // refused.
    auto theme = ThemeFile::parse("[Button]\nstyle normal = flat border=2e9 radius=-2e9\n",
                                  std::make_shared<FontLibrary>());
    ASSERT_TRUE(theme);
    auto* flat = dynamic_cast<StyleBoxFlat*>(theme->find_stylebox("normal", "Button")->get());
    ASSERT_NE(flat, nullptr) << "large but representable values still read";
    EXPECT_EQ(flat->border_width[SIDE_TOP], 2000000000);
}

TEST(StyleBoxFlat, MarginsShapeAndShadow) {
    StyleBoxFlat box;
    box.border_width[SIDE_LEFT] = 3;
    box.border_width[SIDE_TOP] = 1;
    EXPECT_EQ(box.get_margin(SIDE_LEFT), 3.0f) << "the border is the margin unless one is set";
    box.set_content_margin(SIDE_LEFT, 30.0f);
    EXPECT_EQ(box.get_margin(SIDE_LEFT), 30.0f);
    // The left side uses the set margin of 30 and the top falls back to its border of 1. The right
    // and bottom take nothing, which leaves 70 by 49.
    EXPECT_EQ(box.content_rect({0, 0, 100, 50}), Rect2(30, 1, 70, 49));

    // Returns the smallest rectangle around the vertices. It starts from the first vertex, so the
    // list must not be empty.
    auto bounds = [](const DrawList& l) {
        Rect2 r(l.vertices()[0].position, {});
        for (const Vertex& v : l.vertices()) {
            const Vec2 lo{std::min(r.position.x, v.position.x), std::min(r.position.y, v.position.y)};
            const Vec2 hi{std::max(r.end().x, v.position.x), std::max(r.end().y, v.position.y)};
            // Both corners are worked out before the rectangle is replaced, because its end
            // depends on its position.
            r = {lo, hi - lo};
        }
        return r;
    };
    DrawList plain;
    // Anti-aliasing is off so that the bounds can be compared exactly with the rectangle passed
    // in.
    box.anti_aliasing = false;
    box.set_corner_radius_all(22);
    box.corner_detail = 12;
    box.draw(plain, {0, 0, 44, 44});
    ASSERT_FALSE(plain.is_empty());
    EXPECT_EQ(bounds(plain), Rect2(0, 0, 44, 44));
    // A radius of half the side is a circle: the corner point sits on it, not at the box corner.
    for (const Vertex& v : plain.vertices()) EXPECT_LE(v.position.distance_to({22, 22}), 22.01f);

    DrawList shadowed;
    box.shadow_size = 8;
    box.shadow_offset = {0, 8};
    box.draw(shadowed, {0, 0, 44, 44});
    // The shadow grows the box by 8 on every side, from -8 to 52, and then moves down by 8, which
    // makes it run from 0 to 60 vertically. The box itself lies inside that area.
    EXPECT_EQ(bounds(shadowed), Rect2(-8, 0, 60, 60)) << "the shadow reaches size below and around";

    DrawList empty;
    // An empty style box adds nothing to the list, which differs from drawing a transparent shape.
    StyleBoxEmpty().draw(empty, {0, 0, 10, 10});
    EXPECT_TRUE(empty.is_empty());
}

}  // namespace
}  // namespace qv
