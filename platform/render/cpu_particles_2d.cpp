/*
 * Simulates a fixed pool of particles and draws the living ones as quads. Each step of _process
 * first ages and moves the living, then spawns the slots whose emission time falls inside that
 * step, so a newborn first moves on the next step. Emission runs in cycles one lifetime long, and
 * slot i of a cycle refills particle i. Positions are kept in the space chosen at spawn, which
 * _draw has to match.
 */
#include "platform/render/cpu_particles_2d.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {
constexpr float DEG = std::numbers::pi_v<float> / 180.0f;
}

CpuParticles2D::CpuParticles2D(std::string name) : Node2D(std::move(name)) {
    _particles.resize(_amount);
}

void CpuParticles2D::set_emitting(bool on) {
    // Only a change from off to on rewinds the cycle; living particles stay, unlike in restart().
    if (on && !_emitting) {
        _cycle_time = 0.0;
        _cycle_done = false;
    }
    _emitting = on;
}

void CpuParticles2D::set_amount(int amount) {
    // At least one slot, since _process divides by the amount. The assign below drops living
    // particles.
    _amount = std::max(1, amount);
    _particles.assign(_amount, Particle{});
}

void CpuParticles2D::restart() {
    for (Particle& p : _particles) p.alive = false;
    _cycle_time = 0.0;
    _cycle_done = false;
    _emitting = true;
    queue_redraw();
}

int CpuParticles2D::active_count() const {
    return static_cast<int>(
        std::count_if(_particles.begin(), _particles.end(), [](const Particle& p) { return p.alive; }));
}

Transform2D CpuParticles2D::emitter_transform() const {
    return _local_coords ? Transform2D{} : get_global_transform();
}

void CpuParticles2D::spawn(Particle& p) {
    Vec2 pos;
    switch (_shape) {
        case EmissionShape::Point:
            break;
        case EmissionShape::Sphere: {
            const float a = rand_range(0, 2 * std::numbers::pi_v<float>);
            // The square root spreads points evenly over the disc: a draw of 0.25 lands at half
            // the radius, which encloses a quarter of the area.
            pos = Vec2::from_angle(a) * (_sphere_radius * std::sqrt(rand_range(0, 1)));
            break;
        }
        case EmissionShape::Rectangle:
            pos = {rand_range(-_rect_extents.x, _rect_extents.x),
                   rand_range(-_rect_extents.y, _rect_extents.y)};
            break;
        case EmissionShape::Ring: {
            const float a = rand_range(0, 2 * std::numbers::pi_v<float>);
            // Uniform over the ring's area, not its radius.
            const float r0 = _ring_inner * _ring_inner, r1 = _ring_radius * _ring_radius;
            pos = Vec2::from_angle(a) * std::sqrt(rand_range(std::min(r0, r1), std::max(r0, r1)));
            break;
        }
    }
    // The spread goes to either side, so 45 degrees opens a 90 degree cone.
    const float dir = _direction.angle() + rand_range(-_spread, _spread) * DEG;
    const Vec2 vel = Vec2::from_angle(dir) * rand_range(_vel_min, _vel_max);
    const Transform2D xf = emitter_transform();
    p.position = xf.xform(pos);
    // Velocity takes the basis only: the emitter's origin must not add to a direction.
    p.velocity = xf.basis_xform(vel);
    p.angle = rand_range(_angle_min, _angle_max) * DEG;
    p.spin = rand_range(_spin_min, _spin_max) * DEG;
    p.scale = rand_range(_scale_min, _scale_max);
    p.damping = rand_range(_damp_min, _damp_max);
    p.color = _color;
    p.age = 0.0;
    p.alive = true;
}

void CpuParticles2D::_process(double delta) {
    const float dt = static_cast<float>(delta);
    bool any = false;
    for (Particle& p : _particles) {
        if (!p.alive) continue;
        p.age += delta;
        if (p.age >= _lifetime) {
            p.alive = false;
            continue;
        }
        p.velocity += _gravity * dt;
        if (p.damping > 0.0f) {
            const float speed = p.velocity.length();
            // Damping takes off speed linearly and stops at zero, never reversing: speed 10,
            // damping 20 and dt 0.1 give 8.
            const float slowed = std::max(0.0f, speed - p.damping * dt);
            p.velocity = speed > 0 ? p.velocity * (slowed / speed) : Vec2{};
        }
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        any = true;
    }
    if (_emitting && !_cycle_done) {
        const double from = _cycle_time, to = _cycle_time + delta;
        // Explosiveness squeezes the emission times towards the start of the cycle: with lifetime
        // 1 and 8 particles, slots are 0.125 apart at 0 and 0.0625 apart at 0.5.
        const double span = _lifetime * (1.0 - std::clamp(_explosiveness, 0.0f, 1.0f));
        for (int i = 0; i < _amount; ++i) {
            double at = span * i / _amount;
            at += _randomness * _rng.randf() * (span / _amount);
            // Half-open, so a time on the border of two steps belongs to the later one.
            if (at >= from && at < to) spawn(_particles[i]);
        }
        _cycle_time = to;
        if (_cycle_time >= _lifetime) {
            if (_one_shot)
                _cycle_done = true;
            else
                _cycle_time -= _lifetime;
        }
        any = true;
    }
    if (_one_shot && _cycle_done && _emitting && active_count() == 0) {
        // Cleared before the signal, so a handler that calls restart() keeps its new emission.
        _emitting = false;
        finished.emit();
    }
    if (any) queue_redraw();
}

void CpuParticles2D::_draw(DrawList& list) {
    // World-space particles are stored in layer space; draw them through the inverse transform.
    if (!_local_coords) list.draw_set_transform_matrix(get_global_transform().affine_inverse());
    const Vec2 size = _texture ? _texture->size() : Vec2{1.0f, 1.0f};
    static constexpr Vec2 UV[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Particle& p : _particles) {
        if (!p.alive) continue;
        // Share of life spent, from 0 at birth, which indexes both the scale curve and the colour
        // ramp.
        const float life = static_cast<float>(p.age / _lifetime);
        const float s = p.scale * _scale_curve.sample(life);
        const Color c = _has_ramp ? p.color * _color_ramp.sample(life) : p.color;
        const Transform2D xf = Transform2D::make(p.position, p.angle, {s, s});
        const Vec2 h = size * 0.5f;
        const Vec2 q[4] = {xf.xform({-h.x, -h.y}), xf.xform({h.x, -h.y}), xf.xform({h.x, h.y}),
                           xf.xform({-h.x, h.y})};
        list.draw_textured_quad(_texture, q, UV, c);
    }
}

}  // namespace qv
