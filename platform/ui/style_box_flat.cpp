/*
 * Builds a flat box as one coloured triangle mesh and hands it to the draw list in a single call.
 * clamp_radii settles the corner radii, make_ring lays out an outline, and Mesh fills one ring or
 * stitches two together. Layers are added from back to front (shadow, border, centre, antialiasing
 * fringe), so index order decides what covers what. Stitching relies on every ring in one draw
 * having the same point count.
 */
#include "platform/ui/style_box_flat.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace qv {
namespace {

// Points around a rounded rectangle, clockwise from the top-left corner; every ring has the same
// count so neighbouring rings can be stitched into strips.
void make_ring(const Rect2& r, const float radii[4], int detail, std::vector<Vec2>& out) {
    out.clear();
    const Vec2 corners[4] = {
        r.position + Vec2{radii[0], radii[0]}, Vec2{r.end().x - radii[1], r.position.y + radii[1]},
        r.end() - Vec2{radii[2], radii[2]}, Vec2{r.position.x + radii[3], r.end().y - radii[3]}};
    // The y axis points down, so growing angles run clockwise on screen: the top-left arc goes
    // from 1.0 (left) to 1.5 (up), where the top-right one begins.
    const float start[4] = {1.0f, 1.5f, 0.0f, 0.5f};  // in half-turns
    for (int c = 0; c < 4; ++c) {
        // Both ends are included, giving 4 * (detail + 1) points, 36 for a detail of 8. A zero
        // radius still emits them all on one spot, which keeps the counts equal. detail must be at
        // least 1 because it divides.
        for (int i = 0; i <= detail; ++i) {
            const float a = (start[c] + 0.5f * static_cast<float>(i) / static_cast<float>(detail)) *
                            std::numbers::pi_v<float>;
            out.push_back(corners[c] + Vec2{std::cos(a), std::sin(a)} * radii[c]);
        }
    }
}

struct Mesh {
    std::vector<Vertex> v;
    std::vector<uint32_t> i;
    uint32_t add_ring(const std::vector<Vec2>& pts, Color c) {
        const auto base = static_cast<uint32_t>(v.size());
        for (const Vec2& p : pts) v.push_back({p, {}, c});
        return base;
    }
    // A triangle fan from the ring's first point, which suits convex outlines only. 36 points give
    // 34 triangles.
    void fill(uint32_t ring, size_t n) {
        for (size_t k = 1; k + 1 < n; ++k) {
            i.push_back(ring);
            i.push_back(ring + static_cast<uint32_t>(k));
            i.push_back(ring + static_cast<uint32_t>(k + 1));
        }
    }
    void strip(uint32_t outer, uint32_t inner, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            // The modulo joins the last point to the first and closes the band.
            const auto a = static_cast<uint32_t>(k), b = static_cast<uint32_t>((k + 1) % n);
            i.insert(i.end(), {outer + a, outer + b, inner + b, outer + a, inner + b, inner + a});
        }
    }
};

// `grow` is added before the clamp to zero, so a square corner gains a radius in a grown ring.
// Radii of 30 and 30 on a side of 40 scale by 40/60 to 20 each, and the other corners shrink by
// the same factor.
void clamp_radii(const Rect2& r, const int in[4], float out[4], float grow) {
    for (int c = 0; c < 4; ++c) out[c] = std::max(0.0f, static_cast<float>(in[c]) + grow);
    // Neighbouring corners never overlap: scale all radii down together when a side is too short.
    float scale = 1.0f;
    auto fit = [&](float a, float b, float len) {
        if (a + b > len && a + b > 0.0f) scale = std::min(scale, std::max(0.0f, len) / (a + b));
    };
    fit(out[0], out[1], r.size.x);
    fit(out[3], out[2], r.size.x);
    fit(out[0], out[3], r.size.y);
    fit(out[1], out[2], r.size.y);
    for (int c = 0; c < 4; ++c) out[c] *= scale;
}

}  // namespace

void StyleBoxFlat::set_border_width_all(int w) {
    for (int& b : border_width) b = w;
}
void StyleBoxFlat::set_corner_radius_all(int r) {
    for (int& c : corner_radius) c = r;
}

void StyleBoxFlat::draw(DrawList& list, const Rect2& rect) const {
    const Rect2 r(rect.position - Vec2{expand_margin[SIDE_LEFT], expand_margin[SIDE_TOP]},
                  rect.size + Vec2{expand_margin[SIDE_LEFT] + expand_margin[SIDE_RIGHT],
                                   expand_margin[SIDE_TOP] + expand_margin[SIDE_BOTTOM]});
    if (r.size.x <= 0.0f || r.size.y <= 0.0f) return;
    const int detail = std::clamp(corner_detail, 1, 64);
    const bool rounded = corner_radius[0] || corner_radius[1] || corner_radius[2] || corner_radius[3];
    const int seg = rounded ? detail : 1;
    Mesh m;
    std::vector<Vec2> ring, ring2;
    float radii[4];
    const float aa = anti_aliasing ? std::max(0.0f, anti_aliasing_size) : 0.0f;

    if (shadow_size > 0 && shadow_color.a > 0.0f) {
        const Rect2 sr(r.position + shadow_offset, r.size);
        clamp_radii(sr, corner_radius, radii, 0.0f);
        make_ring(sr, radii, seg, ring);
        const uint32_t inner = m.add_ring(ring, shadow_color);
        m.fill(inner, ring.size());
        const Rect2 outer_rect = sr.grown(static_cast<float>(shadow_size));
        // Growing radii with the rect keeps corners concentric: radius 4 with a shadow of 8 gives
        // 12 around the same centre.
        clamp_radii(outer_rect, corner_radius, radii, static_cast<float>(shadow_size));
        make_ring(outer_rect, radii, seg, ring2);
        const uint32_t outer = m.add_ring(ring2, shadow_color.with_alpha(0.0f));
        m.strip(outer, inner, ring.size());
    }

    // A fully transparent border counts as none, so the background then fills the whole shape
    // instead of stopping at the border's inner edge.
    const bool has_border =
        (border_width[0] || border_width[1] || border_width[2] || border_width[3]) && border_color.a > 0.0f;
    // The shape is inset by half the fringe so the fade straddles the true edge.
    const Rect2 shape = aa > 0.0f ? r.grown(-aa * 0.5f) : r;
    clamp_radii(shape, corner_radius, radii, 0.0f);
    make_ring(shape, radii, seg, ring);
    const size_t n = ring.size();
    const Color edge_color = has_border ? border_color : bg_color;
    if (!has_border && !draw_center) {
        if (!m.i.empty()) list.draw_triangles(nullptr, m.v, m.i);
        return;
    }
    const uint32_t outer = m.add_ring(ring, edge_color);
    uint32_t inner = outer;
    if (has_border) {
        const Rect2 ir(
            shape.position + Vec2{static_cast<float>(border_width[0]), static_cast<float>(border_width[1])},
            shape.size - Vec2{static_cast<float>(border_width[0] + border_width[2]),
                              static_cast<float>(border_width[1] + border_width[3])});
        int inner_radius[4];
        // The two sides meeting at each corner. The wider one is taken off the radius: radius 10
        // with left 2 and top 4 leaves 6, and a border thicker than the radius leaves a square
        // inner corner.
        const int adj[4][2] = {{0, 1}, {2, 1}, {2, 3}, {0, 3}};
        for (int c = 0; c < 4; ++c)
            inner_radius[c] =
                std::max(0, corner_radius[c] - std::max(border_width[adj[c][0]], border_width[adj[c][1]]));
        // Borders wider than the shape would give a negative size; at zero the inner ring
        // collapses instead of turning inside out.
        const Rect2 safe(ir.position, {std::max(0.0f, ir.size.x), std::max(0.0f, ir.size.y)});
        float iradii[4];
        clamp_radii(safe, inner_radius, iradii, 0.0f);
        make_ring(safe, iradii, seg, ring2);
        // Colours are interpolated between the rings, so bg_color here makes the border fade
        // inwards.
        inner = m.add_ring(ring2, border_blend ? bg_color : border_color);
        m.strip(outer, inner, n);
        if (draw_center) {
            // The same points again, because a vertex holds one colour and the border's inner edge
            // may need another.
            const uint32_t center = m.add_ring(ring2, bg_color);
            m.fill(center, n);
        }
    } else {
        m.fill(outer, n);
    }
    if (aa > 0.0f) {
        const Rect2 fr = r.grown(aa * 0.5f);
        // The fringe ring lies a full aa outside the shape ring, so the radii grow by aa to stay
        // concentric.
        clamp_radii(fr, corner_radius, radii, aa);
        make_ring(fr, radii, seg, ring2);
        const uint32_t fringe = m.add_ring(ring2, edge_color.with_alpha(0.0f));
        m.strip(fringe, outer, n);
    }
    list.draw_triangles(nullptr, m.v, m.i);
}

}  // namespace qv
