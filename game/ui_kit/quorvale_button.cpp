/*
 * Keeps the look, which apply_look writes as theme overrides, apart from the motion, which tweens
 * write to the scale and the glass material. Before the first tree entry, set_variant and
 * set_accent only store their value; that entry builds the glass layer if it applies, styles the
 * button and connects the mouse signals to on_hover, on_down and on_up. Those three hand targets
 * to scale_to and fluid_to, and do nothing while the button is disabled. The glass is decided
 * once, so a later change of variant neither adds nor removes the layer.
 */
#include "game/ui_kit/quorvale_button.h"

#include "game/ui_kit/kit_match.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/render/shader_material.h"
#include "platform/scene/tween.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

// Describes one button state for look_box. The shadow colour counts only when has_shadow is set.
struct BoxSpec {
    Color bg;
    Color border;
    int width = 1;
    float mx = 24, my = 12;
    Color shadow{0, 0, 0, 0};
    bool has_shadow = false;
};

std::shared_ptr<StyleBoxFlat> look_box(const BoxSpec& b) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = b.bg;
    s->set_corner_radius_all(6);
    s->border_color = b.border;
    s->set_border_width_all(b.width);
    s->set_content_margin(SIDE_LEFT, b.mx);
    s->set_content_margin(SIDE_RIGHT, b.mx);
    s->set_content_margin(SIDE_TOP, b.my);
    s->set_content_margin(SIDE_BOTTOM, b.my);
    s->anti_aliasing = true;
    if (b.has_shadow) {
        s->shadow_color = b.shadow;
        s->shadow_size = 18;
    } else {
        s->shadow_size = 0;
    }
    return s;
}

// Gives only the first three members, so the margins stay at the defaults of 24 and 12. The flag
// must be set with the colour, or look_box turns the shadow off.
BoxSpec shadowed(Color bg, Color border, int width, Color shadow) {
    BoxSpec b{bg, border, width};
    b.shadow = shadow;
    b.has_shadow = true;
    return b;
}

constexpr Color WHITE{1, 1, 1, 1};
const Color PRIMARY_BORDER = Color::rgb8(0x03, 0x13, 0x17);
const Color PRIMARY_TEXT = Color::rgb8(0x04, 0x15, 0x1A);
const Color PRIMARY_TEXT_LIT = Color::rgb8(0x02, 0x10, 0x12);
const Color DANGER_TEXT = Color::rgb8(0xFF, 0xD5, 0xDD);

}  // namespace

QuorvaleButton::QuorvaleButton(std::string text, std::string variant)
    : Button(std::move(text)), _variant(std::move(variant)), _accent(UiKit::CYAN) {
    set_name("QuorvaleButton");
}

void QuorvaleButton::theme_type_chain(std::vector<std::string_view>& out) const {
    out.push_back("QuorvaleButton");
    out.push_back("Button");
}

void QuorvaleButton::set_variant(std::string_view variant) {
    _variant = std::string(variant);
    if (is_inside_tree() && _entered_once) apply_look();
}

void QuorvaleButton::set_accent(Color color) {
    // A matching colour stops here, so repeated calls with the same accent build no new style
    // boxes.
    if (colors_match(color, _accent)) return;
    _accent = color;
    if (is_inside_tree() && _entered_once) apply_look();
}

void QuorvaleButton::_enter_tree() {
    Button::_enter_tree();
    // The base class runs on every entry, the rest only on the first: a second pass would connect
    // each signal again, so one press would click twice, and could add another glass layer.
    if (_entered_once) return;
    _entered_once = true;
    set_focus_mode(FocusMode::All);
    set_default_cursor_shape(CursorShape::PointingHand);
    UiKit* kit = UiKit::get();
    if ((_variant == "normal" || _variant == "primary") && kit && kit->glass_enabled()) {
        auto layer = std::make_unique<TextureRect>("FluidGlass");
        layer->set_texture(kit->white_texture());
        layer->set_expand_mode(ExpandMode::IgnoreSize);
        layer->set_stretch_mode(StretchMode::Scale);
        layer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        layer->set_mouse_filter(MouseFilter::Ignore);
        // The layer lies behind the button's own box, which the normal look keeps at alpha 0.16 to
        // 0.3 so that the glass shows through.
        layer->set_show_behind_parent(true);
        layer->set_self_modulate(Color(0.34f, 0.47f, 0.56f, 0.55f));
        _fluid_mat = kit->fluid_material();
        layer->set_material(_fluid_mat);
        // Must come before apply_look, which tests _fluid to pick the glass boxes. The button owns
        // the layer as its child; _fluid only points at it.
        _fluid = static_cast<TextureRect*>(add_child_at(std::move(layer), 0));
    }
    apply_look();
    // Scaling works around the pivot, so it is kept at the centre: (100, 25) for a 200 by 50
    // button. A resize moves the centre, hence the connection below.
    set_pivot_offset(size() * 0.5f);
    resized.connect(this, [this] { set_pivot_offset(size() * 0.5f); });
    mouse_entered.connect(this, [this] { on_hover(true); });
    mouse_exited.connect(this, [this] { on_hover(false); });
    button_down.connect(this, [this] { on_down(); });
    button_up.connect(this, [this] { on_up(); });
    pressed.connect(this, [] {
        if (const UiKit* k = UiKit::get()) k->play_ui();
    });
}

// Writes the overrides for the current variant and accent. Every branch must reach the end call at
// the bottom; an early return would leave the bulk change open.
void QuorvaleButton::apply_look() {
    const UiKit* kit = UiKit::get();
    const Color a = _accent;
    begin_bulk_theme_override();
    auto boxes = [this](const BoxSpec& n, const BoxSpec& h, const BoxSpec* p) {
        add_theme_stylebox_override("normal", look_box(n));
        add_theme_stylebox_override("hover", look_box(h));
        if (p) add_theme_stylebox_override("pressed", look_box(*p));
    };
    if (_variant == "primary") {
        const BoxSpec n = shadowed(a.with_alpha(0.95f), PRIMARY_BORDER, 2, a.with_alpha(0.25f));
        const BoxSpec h = shadowed(a.lightened(0.18f), PRIMARY_BORDER, 2, a.with_alpha(0.5f));
        const BoxSpec p = shadowed(a.darkened(0.18f), PRIMARY_BORDER, 2, a.with_alpha(0.4f));
        boxes(n, h, &p);
        add_theme_color_override("font_color", PRIMARY_TEXT);
        add_theme_color_override("font_hover_color", PRIMARY_TEXT_LIT);
        add_theme_color_override("font_pressed_color", PRIMARY_TEXT_LIT);
        add_theme_color_override("font_focus_color", PRIMARY_TEXT);
        add_theme_font_size_override("font_size", 26);
    } else if (_variant == "ghost") {
        const BoxSpec n{WHITE.with_alpha(0.02f), WHITE.with_alpha(0.14f)};
        const BoxSpec h{WHITE.with_alpha(0.07f), a.with_alpha(0.7f)};
        const BoxSpec p{WHITE.with_alpha(0.03f), a.with_alpha(0.9f)};
        boxes(n, h, &p);
        add_theme_color_override("font_color", UiKit::INK.with_alpha(0.85f));
    } else if (_variant == "danger") {
        // Built from fixed reds, so the accent has no effect on these colours.
        const BoxSpec n{{0.24f, 0.03f, 0.08f, 0.35f}, UiKit::RED.with_alpha(0.35f)};
        const BoxSpec h{{0.36f, 0.04f, 0.1f, 0.6f}, UiKit::RED.with_alpha(0.9f)};
        boxes(n, h, nullptr);
        add_theme_color_override("font_color", DANGER_TEXT);
    } else if (_variant == "chip") {
        // The last three numbers are border width, side margin and top and bottom margin, here 14
        // and 6 instead of 24 and 12. Pressed reuses the hover values.
        const BoxSpec n{WHITE.with_alpha(0.035f), WHITE.with_alpha(0.1f), 1, 14, 6};
        const BoxSpec h{a.with_alpha(0.1f), a.with_alpha(0.6f), 1, 14, 6};
        boxes(n, h, &h);
        add_theme_color_override("font_color", UiKit::MUTED);
        add_theme_color_override("font_hover_color", UiKit::INK);
        if (kit) add_theme_font_override("font", kit->font_display());
        add_theme_font_size_override("font_size", 16);
    } else if (_variant == "icon") {
        const BoxSpec n{WHITE.with_alpha(0.04f), WHITE.with_alpha(0.14f), 1, 12, 14};
        const BoxSpec h{a.with_alpha(0.12f), a.with_alpha(0.6f), 1, 12, 14};
        boxes(n, h, &h);
        add_theme_color_override("font_color", UiKit::MUTED);
        add_theme_color_override("font_hover_color", a);
        if (kit) add_theme_font_override("font", kit->font_display());
        add_theme_font_size_override("font_size", 18);
    } else {
        // "normal" (and any unknown name) starts from the theme: whatever an earlier look or the
        // creator set goes.
        for (const char* s : {"normal", "hover", "pressed", "disabled", "focus"})
            remove_theme_override(ThemeDataType::StyleBox, s);
        for (const char* c : {"font_color", "font_hover_color", "font_pressed_color", "font_focus_color"})
            remove_theme_override(ThemeDataType::Color, c);
        remove_theme_override(ThemeDataType::Font, "font");
        remove_theme_override(ThemeDataType::FontSize, "font_size");
        // Must follow the removals above, which would wipe these boxes. Without a glass layer
        // nothing is added and the theme's own boxes show.
        if (_fluid) {
            const BoxSpec n{{0.05f, 0.08f, 0.15f, 0.16f}, a.with_alpha(0.26f)};
            const BoxSpec h{{0.08f, 0.15f, 0.24f, 0.22f}, a.with_alpha(0.85f)};
            const BoxSpec p{{0.03f, 0.08f, 0.14f, 0.3f}, a.with_alpha(0.95f)};
            boxes(n, h, &p);
        }
    }
    end_bulk_theme_override();
    update_minimum_size();  // the font size may have changed: containers above re-measure
    queue_redraw();
}

void QuorvaleButton::on_hover(bool entered) {
    if (is_disabled()) return;
    fluid_to(entered ? 1.0 : 0.0, 0.22);
    if (entered)
        scale_to(HOVER_SCALE, 0.28, true);
    else
        scale_to(1.0f, 0.18, false);
}

void QuorvaleButton::on_down() {
    if (is_disabled()) return;
    fluid_to(0.15, 0.08);
    scale_to(PRESS_SCALE, 0.07, false);
}

void QuorvaleButton::on_up() {
    if (is_disabled()) return;
    // The pointer may have left while the button was held, so the release returns to the hover
    // scale of 1.028 only if it is still over, and to 1.0 otherwise.
    const bool over = is_hovered();
    fluid_to(over ? 1.0 : 0.0, 0.2);
    scale_to(over ? HOVER_SCALE : 1.0f, 0.3, true);
}

void QuorvaleButton::scale_to(float target, double seconds, bool overshoot) {
    // An old tween left running would fight the new one over the scale. The getter starts from the
    // current scale, so a press that comes at 1.01 on the way to 1.028 shrinks from 1.01 to 0.95
    // without a jump.
    if (Tween* t = _hover_tween.get()) t->kill();
    Tween* t = create_tween();
    t->tween_property<Vec2>([this] { return scale(); }, [this](Vec2 v) { set_scale(v); },
                            Vec2{target, target}, seconds)
        .set_trans(overshoot ? Trans::Back : Trans::Quad)
        .set_ease(Ease::Out);
    _hover_tween = t;
}

void QuorvaleButton::fluid_to(double level, double seconds) {
    if (!_fluid_mat) return;
    // Runs beside any fluid animation still going: the newest one writes last each frame.
    Tween* t = create_tween();
    t->tween_method<double>([this](double h) { set_fluid_level(h); }, _fluid_level, level, seconds)
        .set_trans(Trans::Linear);
}

// Maps a level from 0 (rest) to 1 (hover) linearly onto four shader parameters. A press aims at
// 0.15, which gives a brightness of 0.018 + 0.05 * 0.15 = 0.0255 and a bend_amount of 0.1525; full
// hover gives 0.068 and 0.28.
void QuorvaleButton::set_fluid_level(double h) {
    _fluid_level = h;
    if (!_fluid_mat) return;
    _fluid_mat->set_shader_parameter("brightness", static_cast<float>(0.018 + 0.05 * h));
    _fluid_mat->set_shader_parameter("bend_amount", static_cast<float>(0.13 + 0.15 * h));
    _fluid_mat->set_shader_parameter("chromatic_shift_amount", static_cast<float>(0.07 + 0.09 * h));
    _fluid_mat->set_shader_parameter("curve_light_blend", static_cast<float>(0.1 + 0.16 * h));
}

}  // namespace qv
