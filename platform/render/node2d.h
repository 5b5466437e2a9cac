#pragma once
// Node2D: a canvas item placed by position, rotation and scale (in that order: scale, rotate, move).
#include <bit>
#include <cstdint>

#include "platform/render/canvas_item.h"

namespace qv {

class Node2D : public CanvasItem {
  public:
    explicit Node2D(std::string name = {}) : CanvasItem(std::move(name)) { set_transform_tracked(true); }
    [[nodiscard]] const char* class_name() const override { return "Node2D"; }

    void set_position(Vec2 p) {
        if (!same_bits(p, _position)) _position = p, mark_render_changed();
    }
    [[nodiscard]] Vec2 position() const { return _position; }
    void set_rotation(float radians) {
        if (std::bit_cast<uint32_t>(radians) != std::bit_cast<uint32_t>(_rotation))
            _rotation = radians, mark_render_changed();
    }
    [[nodiscard]] float rotation() const { return _rotation; }
    void set_rotation_degrees(float degrees);
    void set_scale(Vec2 s) {
        if (!same_bits(s, _scale)) _scale = s, mark_render_changed();
    }
    [[nodiscard]] Vec2 scale() const { return _scale; }
    void translate(Vec2 offset) { set_position(_position + offset); }
    void rotate(float radians) { set_rotation(_rotation + radians); }

    void set_global_position(Vec2 p);  // in the canvas layer's space
    [[nodiscard]] Vec2 global_position() const { return get_global_transform().origin; }

    [[nodiscard]] Transform2D get_transform() const override {
        // Unrotated (most nodes), the same numbers make() gives, without the trigonometry.
        if (std::bit_cast<uint32_t>(_rotation) == 0u)
            return {{_scale.x, 0.0f * _scale.x}, {-0.0f * _scale.y, _scale.y}, _position};
        return Transform2D::make(_position, _rotation, _scale);
    }

  private:
    // Bit for bit: a zero's sign still shows in the transform.
    static bool same_bits(Vec2 a, Vec2 b) {
        return std::bit_cast<uint32_t>(a.x) == std::bit_cast<uint32_t>(b.x) &&
               std::bit_cast<uint32_t>(a.y) == std::bit_cast<uint32_t>(b.y);
    }
    Vec2 _position;
    float _rotation = 0.0f;
    Vec2 _scale{1.0f, 1.0f};
};

}  // namespace qv
