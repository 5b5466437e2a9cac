/*
 * An animated backdrop: one full-size rectangle coloured by a shader, with a star texture and, in
 * menu mode, a translucent gradient veil over it. Entering the tree builds the materials once and
 * reads brightness and effect level from the settings. The setters mostly store targets;
 * _process() eases the current values towards them each frame and send_values() passes the result
 * to the shader. menu_mode and the starting accent should be set before the node enters the tree.
 */
#include "game/ui_kit/quorvale_background.h"

#include <algorithm>
#include <cmath>

#include "game/data/settings_table.h"
#include "game/services/game_data.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/rng.h"
#include "platform/render/shader.h"
#include "platform/render/shader_material.h"
#include "platform/render/texture.h"
#include "platform/ui/color_rect.h"

namespace qv {

namespace {

// Uniform over [from, to], both ends included.
double draw_in(Rng& rng, double from, double to) {
    return from + (to - from) * (static_cast<double>(rng.randi()) / 4294967295.0);
}

// Adds a soft dot: each channel keeps the brighter of old and new, while alpha adds up to at most
// 1. The falloff is squared, so with r = 1.4 the reach is 2.0 and a pixel centre 1.0 away gets a
// quarter of c.a. The bounds checks are needed because stars near an edge, or exactly on the far
// one, cover pixels outside the image.
void paint_star(Image& img, double x, double y, double r, Color c) {
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    const int k = static_cast<int>(std::ceil(std::max(r, 0.6)));
    const double reach = std::max(r + 0.6, 0.6);
    for (int py = iy - k; py <= iy + k; ++py) {
        if (py < 0 || py >= img.height()) continue;
        for (int px = ix - k; px <= ix + k; ++px) {
            if (px < 0 || px >= img.width()) continue;
            const double d = std::hypot(px + 0.5 - x, py + 0.5 - y);
            const double falloff = std::clamp(1.0 - d / reach, 0.0, 1.0);
            if (falloff <= 0.0) continue;
            const Color old = img.get_pixel(px, py);
            img.set_pixel(px, py,
                          Color(std::max(old.r, c.r), std::max(old.g, c.g), std::max(old.b, c.b),
                                static_cast<float>(std::min(1.0, old.a + c.a * falloff * falloff))));
        }
    }
}

// Four rays around a star, leaving the centre pixel alone. Dividing by arm + 1 keeps the last
// pixel visible: with arm = 3 and a0 = 0.4 the steps add 0.3, 0.2 and 0.1 alpha.
void paint_cross(Image& img, int x, int y, int arm, double a0) {
    const int dirs[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (int d = 1; d <= arm; ++d) {
        for (const auto& dir : dirs) {
            const int px = x + dir[0] * d, py = y + dir[1] * d;
            if (px < 0 || py < 0 || px >= img.width() || py >= img.height()) continue;
            const Color old = img.get_pixel(px, py);
            const double a = std::min(1.0, old.a + a0 * (1.0 - static_cast<double>(d) / (arm + 1)));
            img.set_pixel(px, py, Color(0.9f, 0.98f, 1.0f, static_cast<float>(a)));
        }
    }
}

// A smoothing weight that cannot overshoot on a long frame.
double weight(double dt, double rate) {
    return std::min(1.0, dt * rate);
}

}  // namespace

QuorvaleBackground::QuorvaleBackground(GameDataParts data)
    : Control("QuorvaleBackground"),
      accent(UiKit::CYAN),
      _accent_target(UiKit::CYAN),
      _data(std::move(data)) {}

QuorvaleBackground::~QuorvaleBackground() = default;

std::shared_ptr<Texture> QuorvaleBackground::star_field_texture() {
    // The field is made from a fixed seed: the GPU keeps the 8 MB of pixels and the CPU makes them
    // again only for a new GPU context.
    auto tex = std::make_shared<Texture>(make_star_field());
    tex->set_pixel_source(&QuorvaleBackground::make_star_field);
    return tex;
}

// Every draw advances the same generator, so adding, removing or reordering one changes all stars
// after it. The draws go into variables first because those are evaluated in written order,
// whereas the order of function arguments is unspecified.
Image QuorvaleBackground::make_star_field() {
    Image img(STAR_WIDTH, STAR_HEIGHT);
    Rng rng(STAR_SEED);
    for (int i = 0; i < 120; ++i) {
        const double x = draw_in(rng, 0, STAR_WIDTH), y = draw_in(rng, 0, STAR_HEIGHT);
        const double r = draw_in(rng, 1.4, 3.0), a = draw_in(rng, 0.1, 0.34);
        const double red = draw_in(rng, 0.55, 0.8), green = draw_in(rng, 0.72, 0.92);
        paint_star(img, x, y, r,
                   Color(static_cast<float>(red), static_cast<float>(green), 1.0f, static_cast<float>(a)));
    }
    for (int i = 0; i < 90; ++i) {
        const double x = draw_in(rng, 0, STAR_WIDTH), y = draw_in(rng, 0, STAR_HEIGHT);
        const double r = draw_in(rng, 0.45, 1.35), a = draw_in(rng, 0.18, 0.6);
        paint_star(img, x, y, r, Color(0.78f, 0.92f, 1.0f, static_cast<float>(a)));
    }
    for (int i = 0; i < 14; ++i) {
        const double x = draw_in(rng, 0, STAR_WIDTH), y = draw_in(rng, 0, STAR_HEIGHT);
        const double r = draw_in(rng, 1.4, 2.3), a = draw_in(rng, 0.55, 0.9);
        paint_star(img, x, y, r, Color(0.85f, 0.97f, 1.0f, static_cast<float>(a)));
        // The cast drops the fraction, so arms are 3 to 6 pixels long, and 7 only for the very top
        // draw.
        const int arm = static_cast<int>(draw_in(rng, 3, 7));
        paint_cross(img, static_cast<int>(x), static_cast<int>(y), arm, 0.4 * a);
    }
    return img;
}

void QuorvaleBackground::_enter_tree() {
    Control::_enter_tree();
    // Coming back into the tree keeps the materials, the veil and the settings connection; a
    // second pass would add another veil.
    if (_entered_once) return;
    _entered_once = true;
    set_mouse_filter(MouseFilter::Ignore);
    set_self_modulate(Color(1, 1, 1, 1));
    // Fills a layout parent, or the window's visible area (root controls anchor to it).
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    UiKit* kit = UiKit::get();
    if (kit) {
        // A reference to the kit's own pointer: filling it here lets later backgrounds reuse the
        // texture instead of painting it again.
        std::shared_ptr<Texture>& shared = kit->shared_star_texture();
        if (!shared) shared = star_field_texture();
        _star_tex = shared;
    } else {
        _star_tex = star_field_texture();
    }
    // A shader that cannot be built would leave the plain white rectangle under it on the screen:
    // the backdrop then shows its deep base colour, and the veil is left out.
    const auto usable = [](const std::shared_ptr<Shader>& shader) {
        return shader && Shader::prepare(*shader);
    };
    const std::shared_ptr<Shader> shader = Shader::load("shaders/quorvale_bg.glsl");
    // Made even when the shader is unusable, so the parameter calls need no special case; it is
    // then just not set on the control.
    _material = std::make_shared<ShaderMaterial>(shader);
    _material->set_shader_parameter("accent", accent);
    if (kit) _material->set_shader_parameter("noise_tex", kit->quorvale_noise());
    _material->set_shader_parameter("star_tex", _star_tex);
    if (usable(shader))
        set_material(_material);
    else
        set_self_modulate(BASE_COLOR);
    // The accent may have been assigned directly; without this the first frames would blend away
    // from it to an older target.
    _accent_target = accent;
    // menu_mode is looked at once for the veil, but on every frame for the motion, so switching it
    // later changes only the motion.
    const std::shared_ptr<Shader> veil_shader =
        menu_mode ? Shader::load("shaders/fx_quorvale_gradient.glsl") : nullptr;
    if (menu_mode && usable(veil_shader)) {
        auto veil = std::make_unique<ColorRect>(Color(1, 1, 1, 0.22f), "QuorvaleVeil");
        veil->set_mouse_filter(MouseFilter::Ignore);
        veil->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        _veil_material = std::make_shared<ShaderMaterial>(veil_shader);
        _veil_material->set_shader_parameter("col_top", Vec3{0.03f, 0.05f, 0.11f});
        _veil_material->set_shader_parameter("col_mid", Vec3{accent.r, accent.g, accent.b});
        _veil_material->set_shader_parameter("col_bot", Vec3{0.945f, 0.357f, 0.71f});
        _veil_material->set_shader_parameter("time", 0.0f);
        veil->set_material(_veil_material);
        _veil = add(std::move(veil));
    }
    if (SettingsStore* settings = _data.settings())
        settings->settings_changed.connect(this, [this](SettingKey key) {
            if (key == SettingKey::BgBrightness || key == SettingKey::FxLevel) reread_settings();
        });
    reread_settings();
    send_values();
}

// Without a kit the table's defaults apply, so the backdrop also works on its own.
void QuorvaleBackground::reread_settings() {
    const UiKit* kit = UiKit::get();
    const Settings s = kit ? kit->settings() : SettingsTable::read(SettingsTable::defaults());
    set_brightness(s.bg_brightness);
    set_low_power(s.fx_level == EffectLevel::Low);
}

// Inside the tree _process() blends to the new tint; outside it no frames run, so the tint is
// taken over at once.
void QuorvaleBackground::set_accent(Color tint) {
    _accent_target = tint;
    if (!is_inside_tree()) {
        accent = tint;
        if (_material) _material->set_shader_parameter("accent", accent);
    }
}

// Sets targets only. In menu mode _process() overwrites energy and glitch on the next frame, so
// just the ember value lasts.
void QuorvaleBackground::set_live(double energy_v, double ember_v, double glitch_v) {
    _target_energy = std::clamp(energy_v, 0.0, 1.5);
    _target_ember = std::clamp(ember_v, 0.0, 1.0);
    _target_glitch = std::clamp(glitch_v, 0.0, 1.0);
}

// Shortens an offset that is too long but keeps its direction: one of twice the limit is halved.
// The division happens only when len exceeds the limit.
void QuorvaleBackground::set_parallax(Vec2 offset) {
    const float len = std::hypot(offset.x, offset.y);
    _parallax_want = len > MAX_PARALLAX ? offset * (MAX_PARALLAX / len) : offset;
}

void QuorvaleBackground::set_low_power(bool on) {
    _low_power = on;
    if (_material) _material->set_shader_parameter("low_power", on ? 1.0f : 0.0f);
}

void QuorvaleBackground::set_brightness(double value) {
    const SettingDef& row = SettingsTable::row(SettingKey::BgBrightness);
    _brightness = std::clamp(value, row.lo, row.hi);
    const auto b = static_cast<float>(_brightness);
    set_modulate(Color(b, b, b, 1.0f));
}

// Only ever raises the target, so a weaker flash cannot cut a stronger one short. It holds until
// set_live() or the menu motion sets a new target.
void QuorvaleBackground::flash_glitch(double amount) {
    _target_glitch = std::max(_target_glitch, amount);
}

void QuorvaleBackground::_process(double dt) {
    _t += dt;
    // Slow sines stand in for live values. Energy stays between 0.23 and 0.53, and glitch is zero
    // except near the crest of its wave, where it peaks at 0.12.
    if (menu_mode) {
        _target_energy = 0.38 + 0.1 * std::sin(0.7 * _t) + 0.05 * std::sin(1.7 * _t + 1.2);
        _target_glitch = 2.0 * std::max(0.0, std::sin(0.23 * _t) - 0.94);
        _parallax_want = {static_cast<float>(14.0 * std::sin(0.11 * _t)),
                          static_cast<float>(8.0 * std::cos(0.083 * _t))};
    }
    // Each value closes a share of its gap per frame: at dt = 0.05 energy moves 20 % of the way.
    // Glitch has the highest rate and reacts fastest, ember the lowest.
    _energy += (_target_energy - _energy) * weight(dt, 4.0);
    _ember += (_target_ember - _ember) * weight(dt, 2.2);
    _glitch += (_target_glitch - _glitch) * weight(dt, 8.0);
    // The exponential form gives the same blend however the time is split into frames: about 39 %
    // of the way after 0.1 s.
    accent = accent.lerp(_accent_target, static_cast<float>(1.0 - std::exp(-5.0 * dt)));
    if (_veil_material) {
        _veil_material->set_shader_parameter("time", static_cast<float>(_t));
        _veil_material->set_shader_parameter("col_mid", Vec3{accent.r, accent.g, accent.b});
    }
    _parallax_offset =
        _parallax_offset + (_parallax_want - _parallax_offset) * static_cast<float>(weight(dt, 3.2));
    send_values();
}

void QuorvaleBackground::send_values() {
    if (!_material) return;
    _material->set_shader_parameter("energy", static_cast<float>(_energy));
    _material->set_shader_parameter("ember", static_cast<float>(_ember));
    _material->set_shader_parameter("glitch", static_cast<float>(_glitch));
    _material->set_shader_parameter("accent", accent);
    // The offset is in pixels and the shader gets it as a share of the size: 14 across a width of
    // 1280 is about 0.011. The lower bound of 1 avoids dividing by zero while the control has no
    // size.
    const Vec2 s = size();
    _material->set_shader_parameter(
        "parallax", Vec2{_parallax_offset.x / std::max(s.x, 1.0f), _parallax_offset.y / std::max(s.y, 1.0f)});
    _material->set_shader_parameter("low_power", _low_power ? 1.0f : 0.0f);
}

// The white rectangle is the surface the shader paints on; without a usable shader the
// self-modulate colour tints it to BASE_COLOR.
void QuorvaleBackground::_draw(DrawList& list) {
    list.draw_rect(local_rect(), Color(1, 1, 1, 1));
}

}  // namespace qv
