/*
 * Turns plain positions and sizes into single draw list calls, and keeps no state between them.
 * Shapes that would come out too small to see, or that lack a texture, return before anything
 * reaches the list. Angles follow a y axis that points down, so a quarter turn back from zero
 * points up and growing angles run clockwise.
 */
#include "game/field/field_draw.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/format.h"
#include "platform/core/log.h"

namespace qv::field_draw {

void texture_square(DrawList& list, const std::shared_ptr<Texture>& tex, Vec2 c, float px, Color tint) {
    if (!tex || px <= 0.5f) return;
    const float h = px * 0.5f;
    list.draw_texture_rect(tex, Rect2{{c.x - h, c.y - h}, {px, px}}, false, tint);
}

void texture_frame(DrawList& list, const std::shared_ptr<Texture>& tex, const Rect2& region, Vec2 c, float px,
                   float angle, Color tint) {
    if (!tex || px <= 0.5f || tex->width() <= 0 || tex->height() <= 0) return;
    const float h = px * 0.5f;
    const float ca = std::cos(angle), sa = std::sin(angle);
    // Rotates a corner offset about the centre. At a quarter turn the top left corner (-h, -h)
    // lands on (h, -h), the top right.
    auto at = [&](float x, float y) { return Vec2{c.x + x * ca - y * sa, c.y + x * sa + y * ca}; };
    const Vec2 pts[4] = {at(-h, -h), at(h, -h), at(h, h), at(-h, h)};
    const float tw = static_cast<float>(tex->width()), th = static_cast<float>(tex->height());
    // The region is in texture pixels and the quad wants fractions: x 64 to 128 of a 256 px wide
    // texture gives u 0.25 to 0.5. The size check above keeps these divisions from zero.
    const float u0 = region.position.x / tw, v0 = region.position.y / th;
    const float u1 = region.end().x / tw, v1 = region.end().y / th;
    const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    list.draw_textured_quad(tex, pts, uvs, tint);
}

Rect2 grow(const Rect2& r, float d) {
    // The size changes by twice `d`, so the centre stays put. Setting in by more than half a side
    // leaves a negative size, which rounded_bar skips.
    return Rect2{{r.position.x - d, r.position.y - d}, {r.size.x + 2 * d, r.size.y + 2 * d}};
}

void rounded_bar(DrawList& list, const Rect2& r, float radius, Color color) {
    if (r.size.x <= 0.5f || r.size.y <= 0.5f) return;
    // The radius stops at half the shorter side, so a 100 x 20 bar asked for radius 50 gets 10 and
    // half-round ends.
    const float rr = std::min(radius, 0.5f * std::min(r.size.x, r.size.y));
    const float x0 = r.position.x + rr, x1 = r.end().x - rr;
    const float y0 = r.position.y + rr, y1 = r.end().y - rr;
    constexpr float PI = std::numbers::pi_v<float>;
    const std::array<Vec2, 4> centres = {Vec2{x0, y0}, Vec2{x1, y0}, Vec2{x1, y1}, Vec2{x0, y1}};
    // Start angle of each corner's quarter arc, in the order of `centres`. Five points at steps of
    // an eighth of PI span a quarter turn, and the corners follow each other clockwise, so the
    // outline doesn't cross itself.
    const std::array<float, 4> starts = {PI, 1.5f * PI, 2.0f * PI, 0.5f * PI};
    std::array<Vec2, 20> pts;
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 5; ++i) {
            const float a = starts[k] + static_cast<float>(i) * PI / 8.0f;
            pts[k * 5 + i] = centres[k] + Vec2{std::cos(a), std::sin(a)} * rr;
        }
    list.draw_colored_polygon(pts, color);
}

void star_points(Vec2 c, float outer, float inner, int points, std::span<Vec2> out) {
    // A short `out` cuts the star off rather than overrunning. With zero `points` the loop doesn't
    // run, so the division by `points` is not reached.
    const int n = std::min<int>(points * 2, static_cast<int>(out.size()));
    for (int k = 0; k < n; ++k) {
        const float a = -std::numbers::pi_v<float> / 2.0f +
                        static_cast<float>(k) * std::numbers::pi_v<float> / static_cast<float>(points);
        const float r = k % 2 == 0 ? outer : inner;
        out[k] = c + Vec2{std::cos(a), std::sin(a)} * r;
    }
}

void circle_outline(DrawList& list, Vec2 c, float radius, int segments, Color color, float width) {
    // One more point than segments, because the last point falls on the first to close the circle.
    list.draw_arc(c, radius, 0.0f, 2.0f * std::numbers::pi_v<float>, segments + 1, color, width, true);
}

void log_missing(std::string_view path) {
    log_warning(format_text("缺少演奏场资源，已跳过：%s", std::string(path)));
}

}  // namespace qv::field_draw
