/*
 * Both setters turn their argument into the item's own terms and hand it to set_rotation or
 * set_position, which mark changes.
 */
#include "platform/render/node2d.h"

#include <numbers>

namespace qv {

void Node2D::set_rotation_degrees(float degrees) {
    set_rotation(degrees * std::numbers::pi_v<float> / 180.0f);
}

void Node2D::set_global_position(Vec2 p) {
    const CanvasItem* parent = parent_item();
    set_position(parent ? parent->get_global_transform().xform_inv(p) : p);
}

}  // namespace qv
