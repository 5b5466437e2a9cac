/*
 * Builds a tree of controls under a node the caller supplies and hands back pointers into it. The
 * build step makes one theme from the tree's font library and sets it on the outer margin
 * container, so fonts, colours and boxes come from theme lookups, with a few overrides on single
 * nodes. Style boxes and textures are computed in memory by small helpers, so no image file is
 * read. The parent must already belong to a tree, since the fonts are asked from there. The
 * returned pointers own nothing and are good only while those nodes live.
 */
#pragma once
// The control gallery: every control of platform/ui on one screen, and a line of text in each of
// the twelve interface languages, plus wrapped Chinese and Thai paragraphs. Built by the gallery
// tool (a window, or a PNG with --shot) and by the test that checks its picture by pixel probes.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/text/system_font.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/label.h"
#include "platform/ui/margin_container.h"
#include "platform/ui/nine_patch_rect.h"
#include "platform/ui/panel.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/separator.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"
#include "platform/ui/theme.h"

namespace qv::gallery {

// The gallery tool uses this size for both the design area and the window, so at the opening size
// one design unit is one window pixel.
inline constexpr int WIDTH = 1280;
inline constexpr int HEIGHT = 720;
// Minimum width of each wrapped paragraph. Two of them and the 10 gap between them need 510, which
// the language panel has to hold.
inline constexpr float WRAP_WIDTH = 250.0f;
inline const Color BACKGROUND = Color::rgb8(0x0b, 0x10, 0x1e);
inline const Color PANEL = Color::rgb8(0x14, 0x1c, 0x30);
inline const Color INK = Color::rgb8(0xe8, 0xec, 0xf5);
inline const Color CYAN = Color::rgb8(0x38, 0xe0, 0xf0);
inline const Color GOLD = Color::rgb8(0xff, 0xd1, 0x66);
inline const Color MAGENTA = Color::rgb8(0xf0, 0x4c, 0xb0);

// The code is shown as a caption beside the text and also picks the label's language, so it has to
// be a language tag and not free text.
struct LanguageLine {
    const char* code;
    const char* text;
};

// The order matters because Scene::languages is filled by walking this array: index 10 is Thai in
// both. The size is written out, so an extra entry fails to compile, while a missing one would
// leave null pointers that reach the labels.
inline const LanguageLine LANGUAGES[12] = {
    {"zh", "选择歌曲，开始演奏节奏！"},
    {"en", "Choose a song and start the rhythm!"},
    {"zh-en", "开始游戏 Start · 设置 Settings"},
    {"ja", "曲を選んでリズムを始めよう！"},
    {"ko", "노래를 선택하고 리듬을 시작하세요!"},
    {"es", "¡Elige una canción y empieza el ritmo!"},
    {"fr", "Choisissez une chanson et lancez le rythme !"},
    {"de", "Wähle einen Song und starte den Rhythmus!"},
    {"ru", "Выберите песню и начните ритм!"},
    {"id", "Pilih lagu dan mulai iramanya!"},
    {"th", "เลือกเพลงแล้วเริ่มจังหวะกันเลย!"},
    {"vi", "Chọn bài hát và bắt đầu nhịp điệu!"},
};

// Neither paragraph contains a space, so line breaks have to come from the rules of the script and
// not from gaps between words.
inline const char* const WRAPPED_ZH = "在音符到达光线时点击它们，保持连击可以获得更高的分数和评价。";
inline const char* const WRAPPED_TH = "แตะโน้ตเมื่อมาถึงเส้นแสงเพื่อรักษาคอมโบให้ต่อเนื่องและได้คะแนนสูง";
// The last three symbols lie above U+FFFF and take four bytes each in UTF-8, so they also exercise
// text handling beyond the basic plane.
inline const char* const SYMBOLS = "★ ☆ ◆ Λ · × ← → – 🔒 📄 📋";

// The game's kind of font chain: family names that may or may not exist, then the system fallback.
inline std::shared_ptr<SystemFont> ui_font(const std::shared_ptr<FontLibrary>& fonts) {
    // The list mixes families known from Windows, macOS and Linux and names Chinese, Japanese and
    // Korean faces, so the picture can differ between machines with different fonts.
    auto f = std::make_shared<SystemFont>(
        fonts,
        std::vector<std::string>{"Segoe UI Symbol", "Segoe UI", "Microsoft YaHei UI", "Microsoft YaHei",
                                 "PingFang SC", "Noto Sans CJK SC", "Noto Sans SC", "Yu Gothic UI", "Meiryo",
                                 "Noto Sans CJK JP", "Hiragino Sans", "Malgun Gothic", "Apple SD Gothic Neo",
                                 "Noto Sans CJK KR", "Arial Unicode MS"});
    FontSettings s;
    s.subpixel = SubpixelPositioning::OneHalf;
    s.hinting = FontHinting::Normal;
    s.oversampling = 2.0f;
    s.mipmaps = true;
    f->set_settings(s);
    return f;
}

// Makes a filled box with one radius for its four corners. mx goes to both left and right and my
// to both top and bottom, so the margins add 2 * mx to the width and 2 * my to the height.
inline std::shared_ptr<StyleBoxFlat> flat(Color bg, int radius, float mx, float my) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->set_corner_radius_all(radius);
    s->corner_detail = 12;
    s->set_content_margin(SIDE_LEFT, mx);
    s->set_content_margin(SIDE_RIGHT, mx);
    s->set_content_margin(SIDE_TOP, my);
    s->set_content_margin(SIDE_BOTTOM, my);
    return s;
}

// Draws an antialiased disc by measuring from each pixel's centre and turning the distance left to
// the rim into coverage. For size 18 the radius is 9: pixel (0, 9) lies about 8.51 from the centre
// and gets about 0.49, while the corner pixel is beyond the rim and gets 0.
inline std::shared_ptr<Texture> disc_texture(int size, Color c) {
    Image img(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r);
            const float a = std::clamp(r - d, 0.0f, 1.0f);
            // Coverage multiplies the colour's own alpha, so a translucent colour stays
            // translucent in the middle.
            img.set_pixel(x, y, c.with_alpha(c.a * a));
        }
    }
    return Texture::create_from_image(img);
}

// Uses the sum of the horizontal and vertical distances, which makes the shape a square standing
// on its corner. With an even size each sum is a whole number, so the edge is hard: for size 16,
// pixel (1, 7) gives 8 - 7 = 1 and pixel (0, 7) gives 0.
inline std::shared_ptr<Texture> diamond_texture(int size, Color c) {
    Image img(size, size);
    const float r = size * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float d = std::fabs(x + 0.5f - r) + std::fabs(y + 0.5f - r);
            img.set_pixel(x, y, c.with_alpha(std::clamp(r - d, 0.0f, 1.0f)));
        }
    }
    return Texture::create_from_image(img);
}

// A frame with a bright border and a dim middle, for the nine-slice rect (patch margin 12).
inline std::shared_ptr<Texture> frame_texture() {
    Image img(48, 48);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 48; ++x) {
            // Distance to the nearest side, 0 on the outermost pixels. Values 0 to 2 are the solid
            // border, 3 to 11 the dim band, and 12 up the plain 24 by 24 middle. The 12 matches
            // the patch margin set in build, so the stretched centre slice holds one flat colour;
            // change both together.
            const int edge = std::min(std::min(x, y), std::min(47 - x, 47 - y));
            img.set_pixel(
                x, y, edge < 3 ? MAGENTA : (edge < 12 ? MAGENTA.with_alpha(0.35f) : PANEL.lightened(0.1f)));
        }
    }
    return Texture::create_from_image(img);
}

// Collects the looks that the controls in build find by type name and item name. A misspelt name
// here is not a compile error, so a new item has to match the name its control asks for.
inline std::shared_ptr<Theme> make_theme(const std::shared_ptr<FontLibrary>& fonts) {
    auto t = std::make_shared<Theme>();
    t->set_default_font(ui_font(fonts));
    t->set_default_font_size(18);
    // Each variation falls back to Label for what it does not set. Faint sets only a colour, so
    // its size of 18 comes from Label.
    t->set_type_variation("Title", "Label");
    t->set_type_variation("Number", "Label");
    t->set_type_variation("Caption", "Label");
    t->set_type_variation("Faint", "Label");
    t->set_color("font_color", "Label", INK);
    t->set_font_size("font_size", "Label", 18);
    t->set_font_size("font_size", "Title", 30);
    t->set_color("font_color", "Title", CYAN);
    t->set_constant("outline_size", "Title", 2);
    t->set_color("font_outline_color", "Title", Color(0, 0, 0, 0.8f));
    t->set_font_size("font_size", "Caption", 13);
    t->set_color("font_color", "Caption", INK.with_alpha(0.7f));
    t->set_color("font_color", "Faint", INK.with_alpha(0.45f));
    t->set_font_size("font_size", "Number", 26);
    t->set_color("font_color", "Number", GOLD);
    t->set_color("font_shadow_color", "Number", Color(0, 0, 0, 0.7f));
    t->set_constant("shadow_offset_x", "Number", 2);
    t->set_constant("shadow_offset_y", "Number", 2);

    // Both columns share this one box, so a change shows in both. Its content margins keep the
    // controls 16 from the sides and 12 from the top and bottom.
    auto panel = flat(PANEL, 14, 16, 12);
    panel->shadow_color = Color(0, 0, 0, 0.5f);
    panel->shadow_size = 12;
    panel->shadow_offset = {0, 6};
    panel->border_width[SIDE_LEFT] = 3;
    panel->border_width[SIDE_TOP] = panel->border_width[SIDE_RIGHT] = panel->border_width[SIDE_BOTTOM] = 1;
    panel->border_color = CYAN.with_alpha(0.35f);
    t->set_stylebox("panel", "PanelContainer", panel);
    // A radius of 20 turns the 40 by 40 Panel in build into a full circle.
    t->set_stylebox("panel", "Panel", flat(PANEL.lightened(0.08f), 20, 0, 0));

    // The state boxes keep the same radius and margins, so a button neither changes size nor
    // shifts its text when its state changes.
    t->set_stylebox("normal", "Button", flat(Color::rgb8(0x22, 0x2e, 0x4c), 8, 14, 6));
    t->set_stylebox("hover", "Button", flat(Color::rgb8(0x2c, 0x3c, 0x62), 8, 14, 6));
    t->set_stylebox("pressed", "Button", flat(CYAN.darkened(0.45f), 8, 14, 6));
    t->set_stylebox("disabled", "Button", flat(Color::rgb8(0x1a, 0x20, 0x30), 8, 14, 6));
    auto focus = flat(Color(0, 0, 0, 0), 8, 14, 6);
    // Without a centre only the 2 wide border is drawn, which leaves the fill of the button's
    // current state visible.
    focus->draw_center = false;
    focus->set_border_width_all(2);
    focus->border_color = CYAN;
    t->set_stylebox("focus", "Button", focus);
    t->set_color("font_color", "Button", INK);
    t->set_color("font_hover_color", "Button", Color(1, 1, 1));
    t->set_color("font_pressed_color", "Button", Color(1, 1, 1));
    t->set_color("font_focus_color", "Button", Color(1, 1, 1));
    t->set_color("font_disabled_color", "Button", INK.with_alpha(0.35f));
    t->set_font_size("font_size", "Button", 17);

    // The margins of 4 above and below add up to 8, twice the radius of 4, so the ends of the bar
    // come out round.
    t->set_stylebox("slider", "HSlider", flat(Color::rgb8(0x2a, 0x33, 0x4d), 4, 0, 4));
    t->set_stylebox("grabber_area", "HSlider", flat(CYAN.darkened(0.2f), 4, 0, 4));
    t->set_stylebox("grabber_area_highlight", "HSlider", flat(CYAN, 4, 0, 4));
    t->set_icon("grabber", "HSlider", disc_texture(18, INK));
    t->set_icon("grabber_highlight", "HSlider", disc_texture(20, Color(1, 1, 1)));

    // The theme is keyed by type name, so each direction of scroll bar needs its own entries.
    for (const char* type : {"HScrollBar", "VScrollBar"}) {
        t->set_stylebox("scroll", type, flat(Color(1, 1, 1, 0.06f), 3, 2, 2));
        t->set_stylebox("grabber", type, flat(CYAN.with_alpha(0.6f), 3, 2, 2));
        t->set_stylebox("grabber_highlight", type, flat(CYAN.with_alpha(0.8f), 3, 2, 2));
        t->set_stylebox("grabber_pressed", type, flat(CYAN, 3, 2, 2));
    }
    // Margins of 1 above and below give the rule its thickness of 2, while the separation constant
    // below sets the space it takes up.
    auto rule = std::make_shared<StyleBoxFlat>();
    rule->bg_color = CYAN.with_alpha(0.5f);
    rule->set_content_margin(SIDE_TOP, 1);
    rule->set_content_margin(SIDE_BOTTOM, 1);
    t->set_stylebox("separator", "HSeparator", rule);
    t->set_constant("separation", "HSeparator", 10);
    t->set_constant("separation", "VBoxContainer", 4);
    t->set_constant("separation", "HBoxContainer", 10);
    t->set_color("default_color", "RichTextLabel", Color(0.86f, 0.9f, 0.97f, 0.92f));
    t->set_font_size("normal_font_size", "RichTextLabel", 15);
    t->set_font_size("bold_font_size", "RichTextLabel", 17);
    // This is a font object of its own, so the settings applied in ui_font do not reach it. The
    // weight asked for is 700.
    t->set_font("bold_font", "RichTextLabel",
                std::make_shared<SystemFont>(fonts, std::vector<std::string>{"Noto Sans CJK SC"}, 700));
    return t;
}

// What the test probes.
struct Scene {
    // The outer margin container. The backdrop is its sibling and is not reachable from here.
    Control* root = nullptr;
    std::vector<Label*> languages;  // in LANGUAGES order
    Label* wrapped_zh = nullptr;
    Label* wrapped_th = nullptr;
    Label* symbols = nullptr;
    RichTextLabel* rich = nullptr;
    Button* start = nullptr;
    HSlider* slider = nullptr;
    ScrollContainer* scroll = nullptr;
};

// Without a variation the label keeps the plain Label look from the theme.
inline Label* add_label(Node& parent, const char* text, const char* variation = nullptr) {
    auto* l = parent.make_child<Label>(text);
    if (variation) l->set_theme_type_variation(variation);
    return l;
}

// Adds a full set of nodes on each call, so call it once per parent. Each pointer in the returned
// Scene has been set by the time it returns.
inline Scene build(Node& parent) {
    Scene s;
    // Added before the margin container, so it is drawn beneath the controls.
    auto* backdrop = parent.make_child<ColorRect>(BACKGROUND, "Backdrop");
    backdrop->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    auto* root = parent.make_child<MarginContainer>("Gallery");
    s.root = root;
    root->set_theme(make_theme(parent.tree()->fonts()));
    root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    for (const char* m : {"margin_left", "margin_top", "margin_right", "margin_bottom"})
        root->add_theme_constant_override(m, 24);
    auto* columns = root->make_child<HBoxContainer>("Columns");
    columns->add_theme_constant_override("separation", 24);

    // Left: the twelve languages, the symbols and the wrapped paragraphs.
    auto* left_panel = columns->make_child<PanelContainer>("Languages");
    // Only this panel asks to expand, so it takes the width the other one leaves: 1280 - 2 * 24
    // margin - 24 gap - 470 = 738 while the right column stays at its minimum.
    left_panel->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* left = left_panel->make_child<VBoxContainer>();
    add_label(*left, "界面语言 · Interface languages", "Title");
    for (const auto& line : LANGUAGES) {
        auto* row = left->make_child<HBoxContainer>();
        auto* code = add_label(*row, line.code, "Caption");
        // A common minimum width makes the texts start at the same x whatever the length of the
        // code.
        code->set_custom_minimum_size({52, 0});
        code->set_vertical_alignment(VerticalAlignment::Center);
        auto* text = add_label(*row, line.text);
        // Both "zh" and "zh-en" become "zh", because the mixed line is not a language of its own;
        // the others pass their code through, such as "ja".
        text->set_language(line.code[0] == 'z' ? "zh" : line.code);
        s.languages.push_back(text);
    }
    s.symbols = add_label(*left, SYMBOLS);
    left->make_child<HSeparator>();
    auto* wraps = left->make_child<HBoxContainer>("Wrapped");
    for (int i = 0; i < 2; ++i) {
        auto* l = add_label(*wraps, i == 0 ? WRAPPED_ZH : WRAPPED_TH);
        l->set_autowrap_mode(AutowrapMode::WordSmart);
        // A wrapping label has no natural width to ask for, so without this minimum the row could
        // squeeze it. The shrink flag below stops it from growing past that width.
        l->set_custom_minimum_size({WRAP_WIDTH, 0});
        l->set_h_size_flags(SIZE_SHRINK_BEGIN);
        (i == 0 ? s.wrapped_zh : s.wrapped_th) = l;
    }

    // Right: the controls.
    auto* right_panel = columns->make_child<PanelContainer>("Controls");
    right_panel->set_custom_minimum_size({470, 0});
    auto* right = right_panel->make_child<VBoxContainer>();
    right->add_theme_constant_override("separation", 10);
    add_label(*right, "控件 Controls", "Title");
    auto* buttons = right->make_child<HBoxContainer>();
    s.start = buttons->make_child<Button>("开始 Start");
    s.start->set_icon(diamond_texture(16, GOLD));
    auto* toggle = buttons->make_child<Button>("切换 Toggle");
    toggle->set_toggle_mode(true);
    // Toggle mode is switched on first, so that the press stands as a lasting state.
    toggle->set_pressed(true);
    auto* disabled = buttons->make_child<Button>("禁用 Off");
    disabled->set_disabled(true);
    auto* flat_button = buttons->make_child<Button>("Flat");
    flat_button->set_flat(true);

    auto* slider_row = right->make_child<HBoxContainer>();
    add_label(*slider_row, "音量", "Caption")->set_v_size_flags(SIZE_SHRINK_CENTER);
    s.slider = slider_row->make_child<HSlider>();
    // Range and step come before the value, so 0.65 is judged against them and not against the
    // slider's defaults.
    s.slider->set_min(0.0);
    s.slider->set_max(1.0);
    s.slider->set_step(0.01);
    s.slider->set_value(0.65);
    s.slider->set_h_size_flags(SIZE_EXPAND_FILL);
    s.slider->set_custom_minimum_size({0, 26});
    // The signal is connected after the value was set, so this text has to agree with 0.65 by
    // hand.
    auto* value = add_label(*slider_row, "65", "Number");
    // Rounding matters here: 0.29 * 100 is slightly below 29 in a double and would be cut to 28.
    // The handler holds the label by raw pointer, so it must not run once the label is gone.
    s.slider->value_changed.connect(
        value, [value](double v) { value->set_text(std::to_string(std::lround(v * 100))); });

    s.rich = right->make_child<RichTextLabel>();
    // Lets the label ask for the height of its text, as the column gives it no other minimum.
    s.rich->set_fit_content(true);
    // The two colours equal GOLD and CYAN, and are written once without and once with the leading
    // #.
    s.rich->set_text("[b]连击[/b] [color=ffd166]×128[/color] · [color=#38E0F0]PERFECT[/color] 全连");

    auto* mid = right->make_child<HBoxContainer>();
    s.scroll = mid->make_child<ScrollContainer>();
    // Eight lines of size 18 with gaps of 4 need at least 172, more than the 120 here, so there is
    // something to scroll.
    s.scroll->set_custom_minimum_size({200, 120});
    s.scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    auto* list = s.scroll->make_child<VBoxContainer>();
    list->set_h_size_flags(SIZE_EXPAND_FILL);
    for (int i = 1; i <= 8; ++i) {
        auto* item = add_label(*list, ("曲目 Track " + std::to_string(i)).c_str());
        // Lets mouse events go on to the parents, so the wheel still scrolls when the pointer is
        // over a line.
        item->set_mouse_filter(MouseFilter::Pass);
    }
    s.scroll->set_scroll_vertical(30);
    auto* grid = mid->make_child<GridContainer>();
    // Eight swatches in four columns give two rows, with the darkened version of each colour below
    // it: 138 wide and 66 high with the gaps.
    grid->set_columns(4);
    grid->add_theme_constant_override("h_separation", 6);
    grid->add_theme_constant_override("v_separation", 6);
    const Color swatches[8] = {CYAN,
                               GOLD,
                               MAGENTA,
                               INK,
                               CYAN.darkened(0.4f),
                               GOLD.darkened(0.4f),
                               MAGENTA.darkened(0.4f),
                               INK.darkened(0.5f)};
    for (const Color& c : swatches) grid->make_child<ColorRect>(c)->set_custom_minimum_size({30, 30});

    right->make_child<HSeparator>();
    auto* images = right->make_child<HBoxContainer>();
    auto* tex = images->make_child<TextureRect>();
    tex->set_texture(disc_texture(32, MAGENTA));
    // The box sets the size and not the texture: the 32 pixel disc is scaled to 48, with 8 left
    // free on each side.
    tex->set_expand_mode(ExpandMode::IgnoreSize);
    tex->set_stretch_mode(StretchMode::KeepAspectCentered);
    tex->set_custom_minimum_size({64, 48});
    auto* nine = images->make_child<NinePatchRect>();
    nine->set_texture(frame_texture());
    // Corners keep their 12 by 12 size while the middle stretches from 24 by 24 to 116 by 24.
    nine->set_patch_margin_all(12);
    nine->set_custom_minimum_size({140, 48});
    auto* center = images->make_child<CenterContainer>();
    center->set_custom_minimum_size({120, 48});
    auto* round = center->make_child<Panel>();
    round->set_custom_minimum_size({40, 40});
    auto* margin = images->make_child<MarginContainer>();
    margin->add_theme_constant_override("margin_left", 6);
    margin->add_theme_constant_override("margin_top", 6);
    add_label(*margin, "Margin", "Faint");
    return s;
}

}  // namespace qv::gallery
