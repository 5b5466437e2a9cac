#include "platform/render/node2d.h"

#include <numbers>

namespace qv {

void Node2D::set_rotation_degrees(float degrees) {
    _rotation = degrees * std::numbers::pi_v<float> / 180.0f;
}
float Node2D::rotation_degrees() const {
    return _rotation * 180.0f / std::numbers::pi_v<float>;
}

void Node2D::set_global_position(Vec2 p) {
    const CanvasItem* parent = parent_item();
    _position = parent ? parent->get_global_transform().xform_inv(p) : p;
}

void Node2D::set_transform(const Transform2D& t) {
    _position = t.origin;
    _rotation = t.rotation();
    _scale = t.scale();
}

}  // namespace qv
