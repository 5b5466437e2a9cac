#pragma once
// CpuParticles2D: particles simulated on the CPU and drawn as textured quads (or squares of 1 px
// when there is no texture). One-shot bursts, world- or local-space particles, direction and spread,
// gravity, speed, damping, spin, angle, scale and colour over life, point and ring emission.
#include <memory>
#include <vector>

#include "platform/core/rng.h"
#include "platform/render/curve.h"
#include "platform/render/gradient.h"
#include "platform/render/node2d.h"
#include "platform/render/texture.h"

namespace qv {

enum class EmissionShape : uint8_t { Point, Sphere, Rectangle, Ring };

class CpuParticles2D : public Node2D {
  public:
    explicit CpuParticles2D(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "CpuParticles2D"; }

    // Emission
    void set_emitting(bool on);
    [[nodiscard]] bool is_emitting() const { return _emitting; }
    void set_amount(int amount);
    [[nodiscard]] int amount() const { return _amount; }
    void set_lifetime(double seconds) { _lifetime = seconds > 0.0 ? seconds : 0.001; }
    [[nodiscard]] double lifetime() const { return _lifetime; }
    void set_one_shot(bool on) { _one_shot = on; }
    void set_explosiveness(float v) { _explosiveness = v; }  // 1 = every particle in one instant
    void set_randomness(float v) { _randomness = v; }        // jitter of emission times
    void set_local_coords(bool on) { _local_coords = on; }   // off: particles stay where they were emitted
    void set_seed(uint64_t seed) { _rng = Rng(seed); }
    void restart();  // clears living particles and emits again from the start
    [[nodiscard]] int active_count() const;

    // Shape
    void set_emission_shape(EmissionShape shape) { _shape = shape; }
    void set_emission_ring_radius(float r) { _ring_radius = r; }
    void set_emission_ring_inner_radius(float r) { _ring_inner = r; }

    // Motion
    void set_direction(Vec2 d) { _direction = d.normalized(); }
    void set_spread(float degrees) { _spread = degrees; }
    void set_gravity(Vec2 g) { _gravity = g; }
    void set_initial_velocity(float min, float max) { _vel_min = min, _vel_max = max; }
    void set_damping(float min, float max) { _damp_min = min, _damp_max = max; }
    void set_angular_velocity(float min_deg, float max_deg) { _spin_min = min_deg, _spin_max = max_deg; }
    void set_angle(float min_deg, float max_deg) { _angle_min = min_deg, _angle_max = max_deg; }

    // Look
    void set_texture(std::shared_ptr<Texture> texture) { _texture = std::move(texture); }
    void set_scale_amount(float min, float max) { _scale_min = min, _scale_max = max; }
    void set_scale_curve(Curve curve) { _scale_curve = std::move(curve); }
    void set_color(Color c) { _color = c; }
    void set_color_ramp(Gradient ramp) { _color_ramp = std::move(ramp), _has_ramp = true; }

    Signal<> finished;  // a one-shot emitter whose particles have all died

  protected:
    void _process(double delta) override;
    void _draw(DrawList& list) override;

  private:
    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float angle = 0.0f;
        float spin = 0.0f;
        float scale = 1.0f;
        float damping = 0.0f;
        double age = 0.0;
        Color color;
        bool alive = false;
    };
    void spawn(Particle& p);
    [[nodiscard]] Transform2D emitter_transform() const;
    [[nodiscard]] float rand_range(float a, float b) { return a + (b - a) * _rng.randf(); }

    std::vector<Particle> _particles;
    Rng _rng{0x5eed};
    std::shared_ptr<Texture> _texture;
    Curve _scale_curve;
    Gradient _color_ramp;
    Color _color;
    Vec2 _direction{1.0f, 0.0f};
    Vec2 _gravity{0.0f, 980.0f};
    Vec2 _rect_extents{1.0f, 1.0f};
    double _lifetime = 1.0;
    double _cycle_time = 0.0;
    int _amount = 8;
    float _explosiveness = 0.0f;
    float _randomness = 0.0f;
    float _spread = 45.0f;
    float _vel_min = 0.0f, _vel_max = 0.0f;
    float _damp_min = 0.0f, _damp_max = 0.0f;
    float _spin_min = 0.0f, _spin_max = 0.0f;
    float _angle_min = 0.0f, _angle_max = 0.0f;
    float _scale_min = 1.0f, _scale_max = 1.0f;
    float _sphere_radius = 1.0f;
    float _ring_radius = 1.0f, _ring_inner = 0.0f;
    EmissionShape _shape = EmissionShape::Point;
    bool _emitting = true;
    bool _one_shot = false;
    bool _local_coords = false;
    bool _has_ramp = false;
    bool _cycle_done = false;
};

}  // namespace qv
