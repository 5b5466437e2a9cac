/*
 * A plain value type whose tests treat the right and bottom edges as outside, given a size that is
 * not negative.
 */
#pragma once
// Axis-aligned rectangle: position (top-left) and size.
#include <algorithm>

#include "platform/core/vec2.h"

namespace qv {

struct Rect2 {
    Vec2 position;
    Vec2 size;

    constexpr Rect2() = default;
    constexpr Rect2(Vec2 p, Vec2 s) : position(p), size(s) {}
    constexpr Rect2(float x, float y, float w, float h) : position(x, y), size(w, h) {}
    constexpr bool operator==(const Rect2&) const = default;

    [[nodiscard]] constexpr Vec2 end() const { return position + size; }
    [[nodiscard]] constexpr Vec2 center() const { return position + size * 0.5f; }
    // Half-open, so rectangles side by side never both claim a point: (0, 0, 10, 10) holds (0, 0)
    // but not (10, 5).
    [[nodiscard]] constexpr bool has_point(Vec2 p) const {
        return p.x >= position.x && p.y >= position.y && p.x < position.x + size.x &&
               p.y < position.y + size.y;
    }
    [[nodiscard]] constexpr bool intersects(const Rect2& o) const {
        return position.x < o.position.x + o.size.x && o.position.x < position.x + size.x &&
               position.y < o.position.y + o.size.y && o.position.y < position.y + size.y;
    }
    // The size changes by twice the amount to cover both sides: (10, 10, 20, 20) grown by 2 is (8,
    // 8, 24, 24).
    [[nodiscard]] constexpr Rect2 grown(float by) const {
        return {position - Vec2{by, by}, size + Vec2{by * 2, by * 2}};
    }
};

}  // namespace qv
