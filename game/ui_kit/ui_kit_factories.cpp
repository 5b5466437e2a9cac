// The factories: labels, buttons, glass layers, panel backings, sliders, lines and generated textures.
#include <algorithm>
#include <cmath>

#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/render/gradient.h"
#include "platform/render/noise_generator.h"
#include "platform/render/shader.h"
#include "platform/render/shader_material.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/label.h"
#include "platform/ui/margin_container.h"
#include "platform/ui/nine_patch_rect.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

// Builds the kit's controls, materials and generated pictures. Functions that return a unique_ptr
// leave ownership with the caller, while the add_ functions put a node into the given parent and
// return a plain pointer to it. Decorative nodes ignore the mouse so that input reaches the
// control they decorate. Effects that depend on a size run their update at once and again on
// resize, holding weak references because a callback may run after its node has gone. Noise,
// circle, glow and white textures are cached in the kit and shared between controls.
constexpr Color WHITE{1, 1, 1, 1};

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// Ties all four edges to the parent's, so the child follows each later resize without code.
void fill_parent(Control& c) {
    c.set_anchors_and_offsets_preset(LayoutPreset::FullRect);
}

}  // namespace

// ---- labels and spacing ----

std::unique_ptr<Label> UiKit::label(std::string_view text, int size, Color color, bool display) const {
    // Size and colour are fixed on the label itself, but a plain label gets no font override. Its
    // font comes from the theme and so follows the interface font switch. The variants below that
    // override the font keep the one they were given at creation.
    auto l = std::make_unique<Label>(std::string(text));
    l->add_theme_font_size_override("font_size", label_font_size(text, size));
    l->add_theme_color_override("font_color", color);
    if (display && _font_display) l->add_theme_font_override("font", _font_display);
    return l;
}

// The label starts with the display font and then takes the number font over it, so the display
// font remains only when there is no number font.
std::unique_ptr<Label> UiKit::display_label(std::string_view text, int size, Color color) const {
    auto l = label(text, size, color, true);
    if (_font_num) l->add_theme_font_override("font", _font_num);
    l->add_theme_constant_override("outline_size", 0);
    return l;
}

// The default size of 12 applies to a single character only; longer text is raised to 14 by
// label_font_size.
std::unique_ptr<Label> UiKit::micro_label(std::string_view text, int size, Color color) const {
    auto l = label(text, size, color);
    if (_font_label) l->add_theme_font_override("font", _font_label);
    return l;
}

std::unique_ptr<Label> UiKit::body_label(std::string_view text, int size, Color color) const {
    return label(text, size, color);
}

// The label's own colour is plain white; the two tints are given to the material alone.
std::unique_ptr<Label> UiKit::gradient_label(std::string_view text, int size, Color a, Color b) const {
    auto l = label(text, size, WHITE, true);
    apply_text_material(l.get(), a, b);
    return l;
}

void UiKit::apply_text_material(Label* l, Color a, Color b) const {
    if (!l) return;
    // One material per label, since the tints are stored in it and a shared one would recolour the
    // other labels. The shader is loaded when the kit starts, so the kit must have entered the
    // tree first.
    auto m = std::make_shared<ShaderMaterial>(_text_shader);
    m->set_shader_parameter("tint_a", a);
    m->set_shader_parameter("tint_b", b);
    l->set_material(std::move(m));
}

std::unique_ptr<Control> UiKit::hsep(float alpha) const {
    // The line asks for 1 px of height and no width; the fill flag lets the container stretch it.
    auto r = std::make_unique<ColorRect>(WHITE.with_alpha(alpha));
    r->set_custom_minimum_size({0, 1});
    r->set_h_size_flags(SIZE_FILL);
    r->set_mouse_filter(MouseFilter::Ignore);
    return r;
}

std::unique_ptr<Control> UiKit::vspace(int px) const {
    auto c = std::make_unique<Control>();
    c->set_custom_minimum_size({0, static_cast<float>(px)});
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

std::unique_ptr<Control> UiKit::hspace(int px) const {
    auto c = std::make_unique<Control>();
    c->set_custom_minimum_size({static_cast<float>(px), 0});
    c->set_mouse_filter(MouseFilter::Ignore);
    return c;
}

// ---- buttons ----

std::unique_ptr<QuorvaleButton> UiKit::button(std::string_view text, std::string_view variant,
                                              float min_height, int font_size) const {
    auto b = std::make_unique<QuorvaleButton>(std::string(text), std::string(variant));
    b->set_custom_minimum_size({0, min_height});
    b->add_theme_font_size_override("font_size", font_size);
    return b;
}

// The chip is a toggle button with a row laid over it: key, then title above subtitle, then an
// optional lock mark. `active` fixes the colours and borders at creation, so a chip whose state
// changes has to be built again to look right. `locked` adds only the mark and does not disable
// the button.
std::unique_ptr<Button> UiKit::mode_chip(std::string_view key_text, std::string_view title,
                                         std::string_view sub, bool active, bool locked) const {
    auto b = std::make_unique<Button>();
    b->set_toggle_mode(true);
    b->set_focus_mode(FocusMode::None);
    b->set_custom_minimum_size({250, 92});
    // Sets the starting state without a toggle signal, so building a list of chips does not look
    // like a choice by the player.
    b->set_pressed_no_signal(active);
    auto box = [active](Color bg, Color border) {
        auto s = std::make_shared<StyleBoxFlat>();
        s->bg_color = bg;
        s->border_color = border;
        s->set_border_width_all(1);
        // Must follow the line that sets all four borders, which would put the left one back to 1
        // px.
        if (active) s->border_width[SIDE_LEFT] = 3;
        s->set_corner_radius_all(8);
        s->set_content_margin(SIDE_LEFT, 18);
        s->set_content_margin(SIDE_RIGHT, 12);
        s->set_content_margin(SIDE_TOP, 10);
        s->set_content_margin(SIDE_BOTTOM, 10);
        return s;
    };
    const Color normal_border = active ? CYAN.with_alpha(0.7f) : WHITE.with_alpha(0.08f);
    b->add_theme_stylebox_override("normal",
                                   box({0.03f, 0.05f, 0.1f, active ? 0.55f : 0.15f}, normal_border));
    b->add_theme_stylebox_override("hover", box({0.06f, 0.11f, 0.19f, 0.7f}, CYAN.with_alpha(0.6f)));
    b->add_theme_stylebox_override("pressed", box({0.02f, 0.09f, 0.12f, 0.8f}, CYAN.with_alpha(0.6f)));
    b->add_theme_stylebox_override("hover_pressed", box({0.02f, 0.09f, 0.12f, 0.8f}, CYAN.with_alpha(0.6f)));
    // An empty box replaces the focus frame the theme would supply.
    b->add_theme_stylebox_override("focus", std::make_shared<StyleBoxEmpty>());

    auto content = std::make_unique<MarginContainer>();
    // The content is anchored to the whole button, not to the area inside its style box, so the
    // padding is given again through the margins below.
    fill_parent(*content);
    // Each node in the chip ignores the mouse; one that did not would catch the press over its own
    // area and the button would miss it.
    content->set_mouse_filter(MouseFilter::Ignore);
    content->add_theme_constant_override("margin_left", 18);
    content->add_theme_constant_override("margin_right", 14);
    content->add_theme_constant_override("margin_top", 1);
    content->add_theme_constant_override("margin_bottom", 1);
    auto* row = content->make_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 14);
    row->set_mouse_filter(MouseFilter::Ignore);
    auto key = display_label(key_text, 15, active ? CYAN.with_alpha(0.9f) : DIM);
    key->set_custom_minimum_size({30, 0});
    key->set_v_size_flags(SIZE_SHRINK_BEGIN);
    key->set_mouse_filter(MouseFilter::Ignore);
    row->add(std::move(key));
    auto* col = row->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 2);
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    col->set_mouse_filter(MouseFilter::Ignore);
    auto t = label(title, 19, active ? INK : MUTED);
    t->set_mouse_filter(MouseFilter::Ignore);
    col->add(std::move(t));
    auto s = label(sub, 13, active ? CYAN.with_alpha(0.75f) : DIM);
    s->set_mouse_filter(MouseFilter::Ignore);
    col->add(std::move(s));
    if (locked) {
        // The text has two characters, so the requested size of 10 becomes 14.
        auto lock = label("锁定", 10, WHITE.with_alpha(0.3f), true);
        lock->set_v_size_flags(SIZE_SHRINK_CENTER);
        lock->set_mouse_filter(MouseFilter::Ignore);
        row->add(std::move(lock));
    }
    // The tree of children is complete before the button takes it over; `content` is empty after
    // this line.
    b->add(std::move(content));
    return b;
}

// ---- glass, panels and backdrops ----

std::shared_ptr<StyleBoxFlat> UiKit::glass_style(Color accent, float alpha, int radius) const {
    // A new box on each call, so the caller may change it freely. The border and the shadow keep
    // the accent's hue but set their own opacity, whatever alpha the accent came with.
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = Color(0.028f, 0.045f, 0.09f, alpha);
    s->set_corner_radius_all(radius);
    s->corner_detail = 12;
    s->border_color = accent.with_alpha(0.38f);
    s->set_border_width_all(1);
    s->set_content_margin(SIDE_LEFT, 30);
    s->set_content_margin(SIDE_RIGHT, 30);
    s->set_content_margin(SIDE_TOP, 26);
    s->set_content_margin(SIDE_BOTTOM, 26);
    s->shadow_color = accent.with_alpha(0.1f);
    s->shadow_size = 30;
    s->shadow_offset = {0, 8};
    return s;
}

// Puts a shader-drawn layer beneath the panel's content, or refreshes the one already there.
// Returns null without a panel or while glass is switched off; in that case no layer is made, so a
// later switch-on has nothing to show until this is called again. The returned layer belongs to
// the panel.
TextureRect* UiKit::add_liquid_glass(Control* panel, Color accent, float radius, float strength,
                                     int noise_index) {
    if (!panel || !_glass_enabled) return nullptr;
    auto set_params = [&](ShaderMaterial& m) {
        m.set_shader_parameter("accent", accent);
        m.set_shader_parameter("opacity", strength);
        // The layer ends 2 px inside the panel's edge, so its corner radius shrinks by the same
        // amount: 16 becomes 14, and a radius below 2 becomes 0.
        m.set_shader_parameter("corner_radius", std::max(radius - 2.0f, 0.0f));
        m.set_shader_parameter("pores_tex", glass_noise(noise_index));
    };
    // A second call on the same panel finds the first layer by name and only changes its
    // parameters, so layers do not pile up and the resize callbacks are not connected twice.
    if (Node* host = panel->find_child("LiquidGlassHost")) {
        if (auto* layer = dynamic_cast<TextureRect*>(host->find_child("LiquidGlassLayer"))) {
            if (layer->material()) set_params(*layer->material());
            return layer;
        }
    }
    auto host_owned = std::make_unique<Control>("LiquidGlassHost");
    host_owned->set_mouse_filter(MouseFilter::Ignore);
    fill_parent(*host_owned);
    host_owned->add_to_group("liquid_glass");
    // First among the children, so the panel's content is drawn over it.
    auto* host = static_cast<Control*>(panel->add_child_at(std::move(host_owned), 0));

    // A container panel places the host inside its content margins, while the glass should reach
    // almost to the edge. With the margins of glass_style, 30 at the sides and 26 above and below,
    // the insets are 28 and 24. A panel without a "panel" style gets 0 and the layer just covers
    // the host.
    float inset[4] = {0, 0, 0, 0};
    if (const auto style = panel->get_theme_stylebox("panel"))
        for (int s = 0; s < 4; ++s)
            inset[s] = std::max(style->content_margin(static_cast<Side>(s)) - 2.0f, 0.0f);
    auto* layer = host->make_child<TextureRect>("LiquidGlassLayer");
    layer->set_texture(white_texture());
    layer->set_expand_mode(ExpandMode::IgnoreSize);
    layer->set_stretch_mode(StretchMode::Scale);
    layer->set_mouse_filter(MouseFilter::Ignore);
    fill_parent(*layer);
    // Negative offsets at the left and top push those edges outward, positive ones do so at the
    // right and bottom. The plain host does not lay out its children, which lets the layer extend
    // past it.
    layer->set_offsets(-inset[SIDE_LEFT], -inset[SIDE_TOP], inset[SIDE_RIGHT], inset[SIDE_BOTTOM]);
    auto m = std::make_shared<ShaderMaterial>(_glass_shader);
    set_params(*m);
    layer->set_material(m);

    // The shader is told the layer's size, not the host's. In a panel 400 px wide with side
    // margins of 30 the host has 340; adding 28 + 28 gives 396, which is 2 px short on each side.
    // The values are captured once, so a style box swapped in later does not change them.
    const float grow_w = inset[SIDE_LEFT] + inset[SIDE_RIGHT], grow_h = inset[SIDE_TOP] + inset[SIDE_BOTTOM];
    WeakRef<Control> weak_host(host);
    // Weak, so that the callbacks do not keep the material alive after the layer has dropped it.
    std::weak_ptr<ShaderMaterial> weak_mat = m;
    auto update = [weak_host, weak_mat, grow_w, grow_h] {
        Control* h = weak_host.get();
        auto mat = weak_mat.lock();
        if (!h || !mat) return;
        // Before the first layout the host may measure 0, so each side is held at 2 px or more.
        mat->set_shader_parameter(
            "rect_size", Vec2{std::max(h->size().x + grow_w, 2.0f), std::max(h->size().y + grow_h, 2.0f)});
    };
    update();
    host->resized.connect(host, update);
    panel->resized.connect(host, update);
    // Runs once more after the current work, when a container may have given the host its real
    // size.
    host->call_deferred(update);
    return layer;
}

void UiKit::set_glass_enabled(bool on) {
    // Stored even outside a tree, since add_liquid_glass checks it for each new panel.
    _glass_enabled = on;
    if (!tree()) return;
    // The group holds the hosts, and hiding a host hides its layer too. Switching glass off
    // therefore removes nothing, and switching it on brings the same layers back.
    tree()->call_group("liquid_glass", [on](Node& n) {
        if (auto* c = n.as<CanvasItem>()) c->set_visible(on);
    });
}

Image UiKit::noise_image(int index) {
    // Only this number varies with the index: slot 0 uses 17 and slot 4 uses 21. The other
    // parameters are the same for all slots.
    NoiseGenerator gen(17 + index);
    gen.set_frequency(0.12f);
    gen.set_fractal_octaves(2);
    gen.set_fractal_gain(0.45f);
    return gen.make_image(256, 256, true, 0.15f, true);
}

std::shared_ptr<Texture> UiKit::glass_noise(int index) {
    // The remainder of a negative number is negative in C++, so 5 is added and the remainder taken
    // again: -1 gives 4, and 7 gives 2. The result always fits the five slots.
    const int i = ((index % 5) + 5) % 5;
    if (_glass_noise[i]) return _glass_noise[i];
    std::shared_ptr<Texture> t;
    if (_options.exists(NOISE_PATHS[i])) t = _options.load_texture(NOISE_PATHS[i]);
    // Reached both when the file is absent and when it does not load. Either way the result is
    // cached, so a slot's file is tried once.
    if (!t) t = Texture::create_from_image(noise_image(i));
    _glass_noise[i] = t;
    return t;
}

std::shared_ptr<Texture> UiKit::quorvale_noise() {
    // Shares slot 0's texture instead of making another.
    if (!_quorvale_noise) _quorvale_noise = glass_noise(0);
    return _quorvale_noise;
}

// Null means there is no such picture, and callers must expect it. The result is not cached by the
// kit: each call goes to the load hook again.
std::shared_ptr<Texture> UiKit::glass_panel(std::string_view panel_key) const {
    const std::string name = std::string(GLASS_DIR) + std::string(panel_key) + ".png";
    if (!_options.exists(name)) return nullptr;
    return _options.load_texture(name);
}

// Adds nothing and returns null when the picture is missing, so a panel works with or without its
// backing.
NinePatchRect* UiKit::add_panel_backing(Control* parent, std::string_view panel_name, float alpha,
                                        int at_index, float slice) const {
    if (!parent) return nullptr;
    std::shared_ptr<Texture> tex = glass_panel(panel_name);
    if (!tex) return nullptr;
    auto np = std::make_unique<NinePatchRect>("PanelBacking");
    np->set_texture(std::move(tex));
    np->set_patch_margin_all(static_cast<int>(slice));
    np->set_texture_filter(TextureFilter::Linear);
    np->set_mouse_filter(MouseFilter::Ignore);
    np->set_self_modulate(WHITE.with_alpha(alpha));
    fill_parent(*np);
    auto* added = static_cast<NinePatchRect*>(parent->add_child(std::move(np)));
    // Clamped after the backing has been added, so the count is at least 1 and the range is valid.
    // With three children including the backing, -1 becomes 0 and 99 becomes 2.
    parent->move_child(added, std::clamp(at_index, 0, parent->child_count() - 1));
    return added;
}

Control* UiKit::add_frosted_backdrop(Control* parent, Color accent, float radius, float tint_strength) const {
    if (!parent) return nullptr;
    auto r = std::make_unique<ColorRect>(accent.with_alpha(0.62f), "FrostedBackdrop");
    r->set_mouse_filter(MouseFilter::Ignore);
    fill_parent(*r);
    auto m = std::make_shared<ShaderMaterial>(load_shader(FROSTED_SHADER));
    m->set_shader_parameter("blur_radius", radius);
    m->set_shader_parameter("tint_strength", tint_strength);
    m->set_shader_parameter("tint_color", accent);
    r->set_material(std::move(m));
    // Inserted at index 0 so that the parent's other children are drawn over it.
    return static_cast<Control*>(parent->add_child_at(std::move(r), 0));
}

// Adds a plate that is drawn behind its parent although it comes last among the children. The
// shader needs the size in pixels, so the update below passes it on now, on each resize of the
// parent and once deferred.
Control* UiKit::add_refraction_plate(Control* parent, float roundness, float distortion, float blur) const {
    if (!parent) return nullptr;
    auto r = std::make_unique<ColorRect>(WHITE.with_alpha(0.5f), "RefractionPlate");
    r->set_mouse_filter(MouseFilter::Ignore);
    r->set_show_behind_parent(true);
    fill_parent(*r);
    auto m = std::make_shared<ShaderMaterial>(load_shader(REFRACTION_SHADER));
    m->set_shader_parameter("u_roundness", roundness);
    m->set_shader_parameter("u_distortion_intensity", distortion);
    m->set_shader_parameter("u_blur_intensity", blur);
    r->set_material(m);
    auto* plate = static_cast<Control*>(parent->add_child(std::move(r)));
    WeakRef<Control> wp(parent), wr(plate);
    std::weak_ptr<ShaderMaterial> wm = m;
    auto update = [wp, wr, wm] {
        Control* p = wp.get();
        Control* self = wr.get();
        auto mat = wm.lock();
        if (!p || !self || !mat) return;
        Vec2 s = p->size();
        // A parent under 2 px on either side is taken as not laid out yet, and the plate's own
        // size is used instead. A parent of 0 x 40 with a plate of 300 x 40 reports 300 x 40; the
        // limit of 2 px below still covers a plate that has no size either.
        if (s.x < 2.0f || s.y < 2.0f) s = self->size();
        mat->set_shader_parameter("u_size", Vec2{std::max(s.x, 2.0f), std::max(s.y, 2.0f)});
    };
    update();
    parent->resized.connect(plate, update);
    plate->call_deferred(update);
    return plate;
}

std::shared_ptr<ShaderMaterial> UiKit::fluid_material(Color) const {
    // Each call makes its own material, so changing a parameter on one does not affect other users
    // of the same shader.
    auto m = std::make_shared<ShaderMaterial>(load_shader(FLUID_SHADER));
    m->set_shader_parameter("brightness", 0.018f);
    m->set_shader_parameter("chromatic_shift_amount", 0.07f);
    m->set_shader_parameter("bend_amount", 0.13f);
    m->set_shader_parameter("blur_amount", 1.2f);
    m->set_shader_parameter("grain_amount", 0.028f);
    m->set_shader_parameter("curve_light_blend", 0.1f);
    m->set_shader_parameter("rim_light_blend", 0.18f);
    m->set_shader_parameter("shadow_color", Color(0, 0, 0, 0));
    return m;
}

std::optional<float> UiKit::fit_factor(Vec2 panel, Vec2 visible, float margin) {
    if (panel.x <= 1.0f || panel.y <= 1.0f || visible.x <= 1.0f || visible.y <= 1.0f) return std::nullopt;
    // Takes the tighter of the two directions and never enlarges. A panel of 1000 x 800 in 1280 x
    // 720 with a margin of 16 compares 1, 1248 / 1000 = 1.248 and 688 / 800 = 0.86, and so shrinks
    // to 0.86.
    return std::min({1.0f, (visible.x - 2.0f * margin) / panel.x, (visible.y - 2.0f * margin) / panel.y});
}

// Measures the panel but scales the host around it, so everything in the host shrinks together.
void UiKit::fit_panel_to_viewport(Control* host, Control* panel, float margin) const {
    if (!host || !panel) return;
    host->set_grow_direction(GrowDirection::Both);
    WeakRef<Control> wh(host), wp(panel);
    // The connection may outlast the kit as well as the two controls, so all three are checked on
    // each run.
    WeakRef<const UiKit> wk(this);
    auto fit = [wh, wp, wk, margin] {
        Control* h = wh.get();
        Control* p = wp.get();
        const UiKit* k = wk.get();
        if (!h || !p || !k) return;
        const auto f = fit_factor(p->size(), k->visible_size(), margin);
        // A side of 1 px or less means there is no layout to fit yet; the old scale stays until
        // the next resize.
        if (!f) return;
        // The pivot is half the current size, so it is set again on each run; a stale one would
        // shift the host off centre as it scales.
        h->set_pivot_offset(h->size() * 0.5f);
        h->set_scale({*f, *f});
    };
    fit();
    panel->resized.connect(host, fit);
}

// ---- sliders and lines ----

void UiKit::style_slider(HSlider* slider, Color accent) {
    if (!slider) return;
    auto bar = [](Color c) {
        auto s = std::make_shared<StyleBoxFlat>();
        s->bg_color = c;
        s->set_corner_radius_all(3);
        s->set_content_margin(SIDE_TOP, 4);
        s->set_content_margin(SIDE_BOTTOM, 4);
        return s;
    };
    slider->add_theme_stylebox_override("slider", bar(WHITE.with_alpha(0.1f)));
    slider->add_theme_stylebox_override("grabber_area", bar(accent));
    slider->add_theme_stylebox_override("grabber_area_highlight", bar(accent));
    // Radius 9 gives a picture 22 px wide and the highlighted one, with radius 10, 24 px. Both
    // come from the cache, so sliders with the same accent share them.
    slider->add_theme_icon_override("grabber", circle_texture(accent, 9));
    slider->add_theme_icon_override("grabber_highlight", circle_texture(WHITE, 10));
    slider->add_theme_constant_override("grabber_offset", 0);
    // Keeps the width the caller asked for and sets the height to 26, enough for the 24 px
    // highlighted knob.
    slider->set_custom_minimum_size({slider->custom_minimum_size().x, 26});
}

std::shared_ptr<Texture> UiKit::glow_line_texture(Color color) const {
    // All three stops have the same hue and differ only in opacity, so the ends fade out without
    // darkening. The alpha of `color` is replaced, not multiplied.
    Gradient g{
        {0.0f, color.with_alpha(0.0f)}, {0.5f, color.with_alpha(0.9f)}, {1.0f, color.with_alpha(0.0f)}};
    return Texture::create_from_image(g.make_image_1d(Gradient::DEFAULT_WIDTH));
}

Control* UiKit::add_glow_line(Control* parent, Color color, float height) const {
    if (!parent) return nullptr;
    auto holder = std::make_unique<Control>("GlowLine");
    holder->set_custom_minimum_size({0, height});
    holder->set_h_size_flags(SIZE_EXPAND_FILL);
    holder->set_mouse_filter(MouseFilter::Ignore);
    auto* line = holder->make_child<TextureRect>();
    line->set_texture(glow_line_texture(color));
    // Lets the line be as thin as the holder; otherwise the texture's own size would count as a
    // minimum.
    line->set_expand_mode(ExpandMode::IgnoreSize);
    line->set_stretch_mode(StretchMode::Scale);
    line->set_mouse_filter(MouseFilter::Ignore);
    fill_parent(*line);
    line->set_meta("glow_line", true);
    // Returns the holder, which takes part in the layout. The "glow_line" mark is on the picture
    // inside it.
    return static_cast<Control*>(parent->add_child(std::move(holder)));
}

// ---- generated textures ----

Image UiKit::circle_image(Color color, int radius, bool ring) {
    // Leaves 2 px around the circle for the soft edge: radius 12 gives a picture of 28 px with its
    // centre at 14.
    const int s = 2 * radius + 4;
    Image img(s, s);
    const float c = s * 0.5f;
    for (int y = 0; y < s; ++y) {
        for (int x = 0; x < s; ++x) {
            const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
            // Distances are taken from pixel centres, and opacity falls from 1 to 0 over one
            // pixel. For radius 12 it is 1 at 11.5, 0.5 at 12 and 0 at 12.5.
            float a = clamp01(static_cast<float>(radius) - d + 0.5f);
            // Cuts the inside out with the same soft step. For radius 12 it rises from 0 at 7.5 to
            // 1 at 8.5, leaving a band about 4 px thick.
            if (ring) a *= clamp01(d - (static_cast<float>(radius) - 4.5f));
            img.set_pixel(x, y, Color(color.r, color.g, color.b, a));
        }
    }
    return img;
}

Image UiKit::glow_image() {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Scaled so that 1 is the circle touching the picture's sides; the corners lie beyond
            // it and are clamped to fully transparent.
            const float d = std::hypot(x + 0.5f - 32.0f, y + 0.5f - 32.0f) / 32.0f;
            const float a = clamp01(1.0f - d);
            // The smoothstep curve flattens the fall-off at the centre and the rim: 0.5 stays 0.5,
            // while 0.25 drops to about 0.16.
            img.set_pixel(x, y, Color(1, 1, 1, a * a * (3.0f - 2.0f * a)));
        }
    }
    return img;
}

std::shared_ptr<Texture> UiKit::circle_texture(Color color, int radius, bool ring) {
    // circle_image ignores the colour's alpha, so the key drops it too and two opacities of one
    // colour share a texture. Colours that pack to the same 8-bit value also share one.
    const auto key = std::make_tuple(color.with_alpha(1.0f).to_rgba8(), radius, ring);
    // Indexing creates an empty slot for a new key, and the reference lets the next line fill it
    // in place. Entries are not dropped while the kit lives, so a colour that changes continuously
    // would keep adding textures.
    auto& slot = _circle_textures[key];
    if (!slot) slot = Texture::create_from_image(circle_image(color, radius, ring));
    return slot;
}

std::shared_ptr<Texture> UiKit::glow_texture() {
    if (!_glow_texture) _glow_texture = Texture::create_from_image(glow_image());
    return _glow_texture;
}

std::shared_ptr<Texture> UiKit::white_texture() {
    // Serves as a blank surface that a shader can paint on; add_liquid_glass stretches it over the
    // whole layer, so its small size does not matter.
    if (!_white_texture) {
        Image img(2, 2);
        img.fill(WHITE);
        _white_texture = Texture::create_from_image(img);
    }
    return _white_texture;
}

}  // namespace qv
