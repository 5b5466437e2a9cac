#pragma once
// RGBA colour with real components (0..1, may exceed 1 for over-bright tints).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qv {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr Color operator-(const Color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }

    [[nodiscard]] constexpr Color with_alpha(float alpha) const { return {r, g, b, alpha}; }
    [[nodiscard]] constexpr Color lerp(const Color& to, float t) const { return *this + (to - *this) * t; }
    [[nodiscard]] Color lightened(float amount) const {
        return {r + (1.0f - r) * amount, g + (1.0f - g) * amount, b + (1.0f - b) * amount, a};
    }
    [[nodiscard]] Color darkened(float amount) const {
        return {r * (1.0f - amount), g * (1.0f - amount), b * (1.0f - amount), a};
    }
    [[nodiscard]] uint32_t to_rgba8() const {
        auto c = [](float v) { return static_cast<uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
        return (c(r) << 24) | (c(g) << 16) | (c(b) << 8) | c(a);
    }

    // Equal within a small tolerance that grows with the magnitude, so a colour that went through
    // arithmetic (a lerp back to its end, a stored and re-read value) still compares equal.
    [[nodiscard]] bool is_equal_approx(const Color& o) const {
        auto near = [](float x, float y) {
            const float tolerance = std::max(1e-5f, std::fabs(x) * 1e-5f);
            return std::fabs(x - y) < tolerance;
        };
        return near(r, o.r) && near(g, o.g) && near(b, o.b) && near(a, o.a);
    }
    // Lower-case hex text without "#": "rrggbb", or "rrggbbaa" with the alpha. Channels are
    // clamped to 0..1 and rounded to the nearest eight-bit step.
    [[nodiscard]] std::string to_html(bool with_alpha = true) const {
        static constexpr char digits[] = "0123456789abcdef";
        const uint32_t v = to_rgba8();
        std::string out;
        const int channels = with_alpha ? 4 : 3;
        out.reserve(static_cast<size_t>(channels) * 2);
        for (int i = 0; i < channels; ++i) {
            const uint32_t c = (v >> (24 - 8 * i)) & 0xffu;
            out.push_back(digits[c >> 4]);
            out.push_back(digits[c & 0xfu]);
        }
        return out;
    }

    // Eight-bit channel constructor: Color::rgb8(0x12, 0x34, 0x56).
    [[nodiscard]] static constexpr Color rgb8(int r8, int g8, int b8, int a8 = 255) {
        return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
    }
    // "#rrggbb", "rrggbb", "#rrggbbaa" or "rrggbbaa"; nothing for anything else.
    // Constant-evaluable, so a palette can be written as the text it is known by.
    [[nodiscard]] static constexpr std::optional<Color> from_html(std::string_view text);
};

constexpr std::optional<Color> Color::from_html(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    auto hex = [](char ch) -> int {
        if (ch >= '0' && ch <= '9') return ch - '0';
        if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
        if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
        return -1;
    };
    int v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < text.size() / 2; ++i) {
        const int hi = hex(text[i * 2]), lo = hex(text[i * 2 + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        v[i] = hi * 16 + lo;
    }
    return rgb8(v[0], v[1], v[2], v[3]);
}

}  // namespace qv
