#include "platform/os/content_scale.h"

#include <algorithm>

namespace qv {

float ContentScale::scale(Vec2 window) const {
    if (_aspect == ContentAspect::Ignore || _design.x <= 0 || _design.y <= 0 || window.x <= 0 ||
        window.y <= 0)
        return 1.0f;
    return std::min(window.x / _design.x, window.y / _design.y);
}

Transform2D ContentScale::transform(Vec2 window) const {
    const float s = scale(window);
    Vec2 offset;
    // Keep centres the design rect between bars; Expand pins the design origin to the top-left corner
    // and lets the extra room show to the right or below (layouts anchor to the visible size).
    if (_aspect == ContentAspect::Keep) offset = (window - _design * s) * 0.5f;
    return {{s, 0}, {0, s}, offset};
}

Vec2 ContentScale::visible_size(Vec2 window) const {
    if (_aspect == ContentAspect::Keep) return _design;
    return window / scale(window);
}

Rect2 ContentScale::to_design(Vec2 window, const Rect2& pixels) const {
    const Transform2D inv = transform(window).affine_inverse();
    const Vec2 a = inv.xform(pixels.position), b = inv.xform(pixels.end());
    return {a, b - a};
}

}  // namespace qv
