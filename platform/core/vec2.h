/*
 * Provides a small value type whose arithmetic works component by component, with length, angle
 * and rotation helpers built on top. Angles are in radians, measured from the x axis towards the y
 * axis.
 */
#pragma once
// 2D vector of reals (pixels, directions, scales).
#include <cmath>

namespace qv {

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    constexpr Vec2 operator/(Vec2 o) const { return {x / o.x, y / o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    constexpr Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr Vec2& operator*=(float s) {
        x *= s;
        y *= s;
        return *this;
    }
    // Exact comparison of both components, with no tolerance for rounding.
    constexpr bool operator==(const Vec2&) const = default;

    [[nodiscard]] float length() const { return std::sqrt(x * x + y * y); }
    // Skips the square root, which is enough when lengths are only compared with each other.
    [[nodiscard]] constexpr float length_squared() const { return x * x + y * y; }
    [[nodiscard]] constexpr float dot(Vec2 o) const { return x * o.x + y * o.y; }
    // Positive when o lies on the turn from +x towards +y: (1, 0) with (0, 1) gives 1, and
    // swapping them gives -1.
    [[nodiscard]] constexpr float cross(Vec2 o) const { return x * o.y - y * o.x; }
    [[nodiscard]] float angle() const { return std::atan2(y, x); }
    [[nodiscard]] float distance_to(Vec2 o) const { return (o - *this).length(); }
    // A zero vector stays zero; dividing by its length would give NaN.
    [[nodiscard]] Vec2 normalized() const {
        const float l = length();
        return l > 0.0f ? Vec2{x / l, y / l} : Vec2{};
    }
    // Turns +x towards +y: (1, 0) by a quarter turn gives about (0, 1).
    [[nodiscard]] Vec2 rotated(float radians) const {
        const float c = std::cos(radians), s = std::sin(radians);
        return {x * c - y * s, x * s + y * c};
    }
    [[nodiscard]] static Vec2 from_angle(float radians) { return {std::cos(radians), std::sin(radians)}; }
};

constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}

}  // namespace qv
