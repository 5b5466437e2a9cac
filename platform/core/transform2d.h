/*
 * Maps points between a local space and its parent's. make builds a transform from position,
 * rotation and scale, operator* chains two of them, and affine_inverse leads back; rotation and
 * scale read the parts out of the basis columns again.
 */
#pragma once
// 2D affine transform: two basis columns and an origin. p' = x * p.x + y * p.y + origin.
#include <cmath>

#include "platform/core/rect2.h"
#include "platform/core/vec2.h"

namespace qv {

struct Transform2D {
    Vec2 x{1.0f, 0.0f};
    Vec2 y{0.0f, 1.0f};
    Vec2 origin;

    constexpr Transform2D() = default;
    constexpr Transform2D(Vec2 x_, Vec2 y_, Vec2 origin_) : x(x_), y(y_), origin(origin_) {}
    constexpr bool operator==(const Transform2D&) const = default;

    // Scale, then rotate (radians, clockwise on screen since y points down), then translate.
    [[nodiscard]] static Transform2D make(Vec2 position, float rotation = 0.0f, Vec2 scale = {1.0f, 1.0f}) {
        const float c = std::cos(rotation), s = std::sin(rotation);
        return {{c * scale.x, s * scale.x}, {-s * scale.y, c * scale.y}, position};
    }

    [[nodiscard]] constexpr Vec2 xform(Vec2 p) const { return x * p.x + y * p.y + origin; }
    // Leaves the origin out, for directions and offsets that must not move with the position.
    [[nodiscard]] constexpr Vec2 basis_xform(Vec2 v) const { return x * v.x + y * v.y; }
    [[nodiscard]] constexpr Vec2 xform_inv(Vec2 p) const { return affine_inverse().xform(p); }
    [[nodiscard]] constexpr float determinant() const { return x.x * y.y - x.y * y.x; }
    [[nodiscard]] constexpr Transform2D affine_inverse() const {
        const float det = determinant();
        // A transform squashed flat, such as one with a zero scale, has no inverse and yields the
        // default transform instead.
        if (det == 0.0f) return {};
        const float inv = 1.0f / det;
        const Vec2 ix{y.y * inv, -x.y * inv};
        const Vec2 iy{-y.x * inv, x.x * inv};
        // Undoes the translation in the inverted basis: with scale 2 and origin (10, 0) this is
        // (-5, 0), so (10, 0) maps back to (0, 0).
        const Vec2 io = -(ix * origin.x + iy * origin.y);
        return {ix, iy, io};
    }
    // (a * b).xform(p) == a.xform(b.xform(p)): the parent's transform on the left.
    [[nodiscard]] constexpr Transform2D operator*(const Transform2D& b) const {
        // The columns skip the origin of the left transform, which would otherwise be added more
        // than once.
        return {basis_xform(b.x), basis_xform(b.y), xform(b.origin)};
    }
    [[nodiscard]] float rotation() const { return std::atan2(x.y, x.x); }
    [[nodiscard]] Vec2 scale() const {
        const float sx = x.length();
        // Lengths cannot show mirroring, so a negative determinant is always reported on y. A
        // scale of (-1, 1) reads back as (1, -1) with half a turn of rotation.
        return {sx, determinant() < 0.0f ? -y.length() : y.length()};
    }
    // Bounding box of a transformed rectangle.
    [[nodiscard]] Rect2 xform_rect(const Rect2& r) const {
        // All four corners are needed, since after a rotation any of them may be the outermost.
        const Vec2 p[4] = {xform(r.position), xform(r.position + Vec2{r.size.x, 0}),
                           xform(r.position + Vec2{0, r.size.y}), xform(r.end())};
        Vec2 lo = p[0], hi = p[0];
        for (const Vec2& q : p) {
            lo = {std::fmin(lo.x, q.x), std::fmin(lo.y, q.y)};
            hi = {std::fmax(hi.x, q.x), std::fmax(hi.y, q.y)};
        }
        return {lo, hi - lo};
    }
};

}  // namespace qv
