/*
 * Works out which window pixels a batch touches, and does the box arithmetic for that.
 * batch_bounds grows a float box over every vertex the batch names, placed by each instance if
 * there are any, then rounds it outward to whole pixels and cuts it to the clip with intersect.
 */
#include "platform/render/render_batch.h"

#include <algorithm>
#include <cmath>

namespace qv {

std::optional<ClipRect> batch_bounds(std::span<const Vertex> vertices, std::span<const uint32_t> indices,
                                     std::span<const RenderInstance> instances, const RenderBatch& b) {
    // Widened to size_t so the sum cannot wrap in 32 bits.
    if (static_cast<size_t>(b.first_index) + b.index_count > indices.size()) return std::nullopt;
    const bool inst =
        b.instance_count > 0 && static_cast<size_t>(b.first_instance) + b.instance_count <= instances.size();
    // Starts inside out, so the first point sets all four sides; with no point x1 stays below x0
    // and the result is none.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    const auto add = [&](Vec2 p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (uint32_t k = 0; k < b.index_count; ++k) {
        const uint32_t v = indices[b.first_index + k];
        if (v >= vertices.size()) continue;
        const Vec2 p = vertices[v].position;
        if (!inst) {
            add(p);
            continue;
        }
        for (uint32_t i = 0; i < b.instance_count; ++i) {
            const RenderInstance& in = instances[b.first_instance + i];
            add(in.x * p.x + in.y * p.y + in.origin);
        }
    }
    // Written as negated comparisons so that NaN fails them too; the sum is not finite if any side
    // is not.
    if (!(x1 >= x0) || !(y1 >= y0) || !std::isfinite(x0 + y0 + x1 + y1)) return std::nullopt;
    constexpr float FAR = 1e6f;  // beyond any window: keeps the integers sane
    ClipRect r;
    r.x = static_cast<int>(std::floor(std::clamp(x0, -FAR, FAR)));
    r.y = static_cast<int>(std::floor(std::clamp(y0, -FAR, FAR)));
    // Start rounds down and end rounds up: 10.2 to 20.1 gives x = 10 and w = 21 - 10 = 11.
    r.w = static_cast<int>(std::ceil(std::clamp(x1, -FAR, FAR))) - r.x;
    r.h = static_cast<int>(std::ceil(std::clamp(y1, -FAR, FAR))) - r.y;
    if (b.clip) r = intersect(r, *b.clip);
    if (r.w <= 0 || r.h <= 0) return std::nullopt;
    return r;
}

ClipRect intersect(const ClipRect& a, const ClipRect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Boxes that do not meet get size 0, never a negative one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

ClipRect unite(const ClipRect& a, const ClipRect& b) {
    // An empty box is left out, since its position would otherwise stretch the result.
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace qv
