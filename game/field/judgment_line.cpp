/*
 * Animates and draws a bowed line with a glow, end caps, drifting sparks and tick marks. Setters
 * and public fields change the state, and update_visual then advances the timers, rebuilds the
 * cached points if the shape changed and refreshes the sprite before it queues a redraw. _draw
 * picks its layers by whether the sprite child is visible, so the sprite has to be updated first
 * for the two to fit together.
 */
#include "game/field/judgment_line.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/field/field_context.h"
#include "game/field/field_draw.h"
#include "game/field/note_node.h"

namespace qv {

namespace {
constexpr Color WHITE{1, 1, 1, 1};
// Catches NaN and infinities up front, because std::clamp hands a NaN straight through.
double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}
}  // namespace

JudgmentLine::JudgmentLine(FieldContext& field) : Node2D("JudgmentLine"), _field(&field) {
    set_z_index(0);
    compute_points();
    auto s = std::make_unique<Sprite2D>("LineSprite");
    s->set_centered(true);
    // Below the line's own drawing, so the core stroke and the end caps stay on top of the sprite.
    s->set_z_index(-1);
    s->set_texture_filter(TextureFilter::LinearMipmap);
    _pulse = std::make_shared<ShaderMaterial>(_field->shared_shader(PULSE_SHADER));
    _pulse->set_shader_parameter("bpm", static_cast<float>(bpm));
    _pulse->set_shader_parameter("amount", 0.12f);
    _pulse->set_shader_parameter("time", 0.0f);
    s->set_material(_pulse);
    // Ownership moves to the node with the call; _sprite is a plain pointer to the child.
    _sprite = add(std::move(s));
}

void JudgmentLine::set_line_opacity(double opacity) {
    set_modulate(Color{1, 1, 1, static_cast<float>(std::clamp(finite_or(opacity, 0.0), 0.0, 1.0))});
}

void JudgmentLine::set_bpm(double v) {
    // A tempo that is not finite becomes 120, and the rest is held to 40..400, so 0 turns into 40.
    bpm = std::clamp(finite_or(v, 120.0), 40.0, 400.0);
    _pulse->set_shader_parameter("bpm", static_cast<float>(bpm));
}

void JudgmentLine::set_base_accent(Color c) {
    base_accent = c;
    // A temporary accent that is still running is left alone; update_visual switches to the new
    // base once its timer runs out.
    if (_accent_timer <= 0.0) accent = c;
    queue_redraw();
}

void JudgmentLine::set_accent(Color c, double duration) {
    accent = c;
    // A zero or negative length still counts as running until the next frame, so the accent returns.
    _accent_timer = std::max(finite_or(duration, 0.0), 1e-9);
}

double JudgmentLine::curve_y(double x) const {
    // A parabola: u is 0 in the middle and 1 or -1 at the ends, where the bow is 0. With
    // half_width 560 and curve 20, x = 280 gives u = 0.5 and y = -15. The lower limit of 1 on the
    // width prevents a division by zero.
    const double u = std::clamp(x / std::max(half_width, 1.0), -1.0, 1.0);
    return -curve * (1.0 - u * u);
}

void JudgmentLine::compute_points() {
    ++_point_builds;
    // Remembers the shape these points were built for, so update_visual can tell when they are
    // stale.
    _points_curve = curve;
    _points_half = half_width;
    // Runs up to and including SEGMENTS, since 48 segments need 49 points.
    for (int i = 0; i <= SEGMENTS; ++i) {
        const double x = -half_width + 2.0 * half_width * i / SEGMENTS;
        _points[i] = {static_cast<float>(x), static_cast<float>(curve_y(x))};
    }
}

void JudgmentLine::update_visual(double delta, double beat_pulse) {
    delta = std::max(finite_or(delta, 0.0), 0.0);
    // Closes part of the gap to beat_pulse: a delta of 0.05 covers 40 % of it. The cap at 1 makes
    // a long frame land on the target instead of overshooting, and a pulse that is not finite
    // leaves the energy as it was.
    energy += (finite_or(beat_pulse, energy) - energy) * std::min(8.0 * delta, 1.0);
    // Fades at a constant rate, so a full flash is gone after about 0.24 seconds.
    flash = std::max(0.0, flash - 4.2 * delta);
    _time += delta;
    if (_accent_timer > 0.0) {
        _accent_timer -= delta;
        if (_accent_timer <= 0.0) accent = base_accent;
    }
    // curve and half_width are public and can change without a setter, so the change is detected
    // here.
    if (curve != _points_curve || half_width != _points_half) compute_points();
    update_sprite();
    queue_redraw();
}

void JudgmentLine::update_sprite() {
    // The sprite is a straight image and cannot follow a bow; a curve under 0.02 counts as
    // straight.
    if (flat_draw || std::fabs(curve) >= 0.02) {
        _sprite->hide();
        return;
    }
    _sprite->show();
    _pulse->set_shader_parameter("time", static_cast<float>(_time));
    // _sprite_step starts at -1, so the first pass sets a texture; later ones do so only after
    // advance_palette has moved the step.
    if (_step != _sprite_step) {
        _sprite->set_texture(_field->smooth_tex(LINE_TEX[_step]));
        _sprite_step = _step;
    }
    Color tint = _accent_timer > 0.0 ? accent : base_accent.lerp(palette_color(), 0.55f);
    tint = tint.lerp(WHITE, static_cast<float>(std::clamp(flash, 0.0, 1.0) * 0.45));
    tint.a = static_cast<float>(0.55 + 0.35 * energy + 0.3 * flash);
    _sprite->set_self_modulate(tint);
    // Energy and flash thicken the sprite but leave its length alone: energy 0.4 without a flash
    // gives 34.8 / 48 = 0.725 in height.
    _sprite->set_scale({static_cast<float>(half_width * 2.4 / 1600.0),
                        static_cast<float>((30.0 + 12.0 * energy + 16.0 * flash) / 48.0)});
    _sprite->set_position({0, -1});
}

void JudgmentLine::_draw(DrawList& list) {
    const bool sprite_on = _sprite->is_visible();
    // Dims the strokes while the sprite carries the body of the line.
    const float m = sprite_on ? 0.55f : 1.0f;
    const float e = static_cast<float>(energy), f = static_cast<float>(flash);
    const Color pal = palette_color();
    const Color base = accent.lerp(pal, 0.35f);
    const Color white{0.92f, 1.0f, 1.0f, 1.0f};
    const Color hot = base.lerp(white, 0.45f + 0.4f * f);
    const float breathe = 1.0f + 0.8f * e + 0.9f * f;
    const float a = (0.34f + 0.35f * e + 0.22f * f) * m;
    // Stands in for the sprite: over a dark underlay, bands go from wide and faint to narrow and
    // brighter. At energy 0.4 without a flash, breathe is 1.32 and the 40 wide band becomes 52.8.
    if (!sprite_on) {
        list.draw_polyline(_points, Color{0.003f, 0.008f, 0.02f, 0.22f * m}, 9 * breathe);
        list.draw_polyline(_points, base.with_alpha(0.05f * a), 40 * breathe);
        list.draw_polyline(_points, base.with_alpha(0.09f * a), 20 * breathe);
        list.draw_polyline(_points, base.with_alpha(0.16f * a), 11 * breathe);
        list.draw_polyline(_points, hot.with_alpha(0.34f * a), 5 * breathe);
    }
    list.draw_polyline(_points, white.with_alpha(0.9f * a), 1.8f + 0.6f * e, true);
    const float hw = static_cast<float>(half_width);
    const auto halo = _field->halo_tex(_step);
    for (float x : {-hw, hw}) {
        const Vec2 c{x, 0.0f};
        field_draw::texture_square(list, halo, c, 66 + 12 * e, base.with_alpha(0.3f * m));
        list.draw_circle(c, 3 + 1.5f * e, hot.with_alpha(0.8f * m));
        field_draw::circle_outline(list, c, 20 + 6 * e, 24, base.with_alpha(0.1f * m), 1.2f);
    }
    // Three sparks drift from left to right. Dropping the whole part of u wraps them back to the
    // left end; the second moves at 0.125 per second and so crosses in 8 seconds.
    for (int k = 0; k < 3; ++k) {
        double u = _time * (0.09 + 0.035 * k) + 0.37 * k;
        u -= std::floor(u);
        const double x = -half_width + 2.0 * half_width * u;
        const Vec2 p{static_cast<float>(x), static_cast<float>(curve_y(x))};
        const float size =
            (1.4f + 2.2f * e) * (0.7f + 0.3f * static_cast<float>(std::sin(2 * std::numbers::pi * u)));
        const Color c = PALETTE[(_step + k) % 4];
        list.draw_circle(p, size, c.lerp(WHITE, 0.5f).with_alpha(0.4f + 0.3f * e));
        list.draw_circle(p, 3.2f * size, c.with_alpha(0.05f + 0.05f * e));
    }
    // Dividing by 14 puts the first and last of the 15 ticks exactly on the two ends.
    for (int i = 0; i < 15; ++i) {
        const double x = -half_width + (i / 14.0) * 2.0 * half_width;
        const float y0 = static_cast<float>(curve_y(x)) + 8.0f;
        const float len = i % 2 == 0 ? 3.0f : 1.6f;
        list.draw_line({static_cast<float>(x), y0}, {static_cast<float>(x), y0 + len},
                       Color{0.6f, 0.95f, 0.95f, 0.2f * m}, 1.0f, true);
    }
}

}  // namespace qv
