#include "platform/render/draw_list.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "platform/text/glyph_quad.h"

namespace qv {

namespace {
constexpr float MITER_LIMIT = 4.0f;
Vec2 perp(Vec2 d) {
    return {-d.y, d.x};
}

// How far a polygon corner moves so that both its edges (directions d0 in, d1 out) move `half` to
// the outward side, capped at the miter limit; a zero-length edge takes its neighbour's direction.
Vec2 corner_offset(Vec2 d0, Vec2 d1, float outward, float half) {
    if (d0 == Vec2{}) d0 = d1;
    if (d1 == Vec2{}) d1 = d0;
    const Vec2 n0 = perp(d0) * outward;
    Vec2 m = (n0 + perp(d1) * outward).normalized();
    if (m == Vec2{}) m = n0;
    return m * (half / std::max(m.dot(n0), 1.0f / MITER_LIMIT));
}

// Disc outlines by segment count, made once: a disc redrawn every frame costs no sin/cos. The points
// are the ones the angle formula gives, so a disc lands exactly where it always did.
constexpr int DISC_MIN_SEGS = 12;
constexpr int DISC_MAX_SEGS = 96;
struct UnitDisc {
    std::vector<Vec2> points;
    float miter = 1.0f;  // 1 / cos(half the step): how far a corner lies beyond an edge moved out by 1
};
const UnitDisc& unit_disc(int segs) {
    static const std::vector<UnitDisc> table = [] {
        std::vector<UnitDisc> t(DISC_MAX_SEGS + 1);
        for (int n = DISC_MIN_SEGS; n <= DISC_MAX_SEGS; ++n) {
            t[static_cast<size_t>(n)].points.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                t[static_cast<size_t>(n)].points.push_back(
                    Vec2::from_angle(2.0f * std::numbers::pi_v<float> * i / n));
            t[static_cast<size_t>(n)].miter =
                1.0f / std::max(std::cos(std::numbers::pi_v<float> / n), 1.0f / MITER_LIMIT);
        }
        return t;
    }();
    return table[static_cast<size_t>(std::clamp(segs, DISC_MIN_SEGS, DISC_MAX_SEGS))];
}

bool point_in_triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    const float d1 = (p - a).cross(b - a), d2 = (p - b).cross(c - b), d3 = (p - c).cross(a - c);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}
}  // namespace

GlyphScratch& DrawList::glyph_scratch() {
    if (_lent_glyphs) return *_lent_glyphs;
    if (!_own_glyphs) _own_glyphs = std::make_shared<GlyphScratch>();
    return *_own_glyphs;
}

void DrawList::clear() {
    _xf = {};
    static std::atomic<uint64_t> next_generation{0};
    _generation = ++next_generation;
    _uses_raster_scale = false;
    _uses_raster_origin = false;
    _uses_raster_alignment = false;
    _shared.reset();
    _vertices.clear();
    _indices.clear();
    _commands.clear();
}

void DrawList::unshare() {
    const std::shared_ptr<const DrawList> shared = std::move(_shared);
    _vertices.assign(shared->_vertices.begin(), shared->_vertices.end());
    _indices.assign(shared->_indices.begin(), shared->_indices.end());
    _commands.assign(shared->_commands.begin(), shared->_commands.end());
}

void DrawList::draw_recording(std::shared_ptr<const DrawList> recording) {
    if (!recording) return;
    if (recording->_shared) recording = recording->_shared;
    if (recording.get() == this) return;
    if (!_shared && _commands.empty() && _xf == Transform2D{}) {
        _shared = std::move(recording);
        return;
    }
    for (const Command& cmd : recording->commands())
        draw_triangles(cmd.texture, recording->vertices(),
                       recording->indices().subspan(cmd.first_index, cmd.index_count));
}

void DrawList::draw_set_transform(Vec2 position, float rotation, Vec2 scale) {
    _xf = Transform2D::make(position, rotation, scale);
}

uint32_t DrawList::begin(const std::shared_ptr<Texture>& texture, size_t vertex_count) {
    if (_shared) unshare();
    if (_commands.empty() || _commands.back().texture != texture) {
        _commands.push_back(
            {texture, static_cast<uint32_t>(_indices.size()), 0, static_cast<uint32_t>(_vertices.size())});
    }
    _vertices.reserve(_vertices.size() + vertex_count);
    return static_cast<uint32_t>(_vertices.size());
}

void DrawList::push_vertex(Vec2 p, Vec2 uv, Color c) {
    _vertices.push_back({_xf.xform(p), uv, c});
}

void DrawList::push_tri(uint32_t a, uint32_t b, uint32_t c) {
    _indices.push_back(a);
    _indices.push_back(b);
    _indices.push_back(c);
    _commands.back().index_count += 3;
}

float DrawList::device_unit() const {
    const float s = raster_scale() * std::max(_xf.x.length(), _xf.y.length());
    return s > 1e-6f && std::isfinite(s) ? 1.0f / s : 1.0f;
}

void DrawList::stroke(std::span<const Vec2> pts, std::span<const Color> colors, Color color, float width,
                      bool closed, bool aa) {
    const size_t n = pts.size();
    if (n < 2) return;
    const float unit = device_unit();
    const float w = width <= 0.0f ? unit : width;  // a hairline is one device pixel
    // Antialiased: a solid core and a one-pixel ramp on each side centred on the edge, so the
    // coverage adds up to the asked width; thinner than a pixel, the core is empty and the ramp fainter.
    const float hw = aa ? std::max(0.0f, (w - unit) * 0.5f) : w * 0.5f;
    const float fade = aa ? std::min(1.0f, w / unit) : 1.0f;
    const int per = aa ? 4 : 2;
    if (n == 2 && !closed && colors.empty()) {
        // A lone segment (lines, dashes): both ends share one normal, so no joins to work out.
        const Vec2 nrm = perp((pts[1] - pts[0]).normalized());
        Color c = color;
        if (aa) c.a *= fade;
        const uint32_t base = begin(nullptr, 2 * per);
        const size_t v0 = base;
        const Vec2 off = nrm * hw;
        if (aa) {
            const Vec2 fringe = nrm * (hw + unit);
            const Color clear = c.with_alpha(0.0f);
            _vertices.resize(v0 + 8);
            Vertex* v = _vertices.data() + v0;
            for (int e = 0; e < 2; ++e) {
                const Vec2 p = pts[static_cast<size_t>(e)];
                v[e * 4 + 0] = {_xf.xform(p + fringe), {}, clear};
                v[e * 4 + 1] = {_xf.xform(p + off), {}, c};
                v[e * 4 + 2] = {_xf.xform(p - off), {}, c};
                v[e * 4 + 3] = {_xf.xform(p - fringe), {}, clear};
            }
        } else {
            _vertices.resize(v0 + 4);
            Vertex* v = _vertices.data() + v0;
            v[0] = {_xf.xform(pts[0] + off), {}, c};
            v[1] = {_xf.xform(pts[0] - off), {}, c};
            v[2] = {_xf.xform(pts[1] + off), {}, c};
            v[3] = {_xf.xform(pts[1] - off), {}, c};
        }
        const uint32_t a = base, b = base + static_cast<uint32_t>(per);
        const size_t i0 = _indices.size();
        const size_t tri_count = static_cast<size_t>(per - 1) * 2;
        _indices.resize(i0 + tri_count * 3);
        uint32_t* ix = _indices.data() + i0;
        for (uint32_t k = 0; k + 1 < static_cast<uint32_t>(per); ++k) {
            *ix++ = a + k, *ix++ = a + k + 1, *ix++ = b + k + 1;
            *ix++ = a + k, *ix++ = b + k + 1, *ix++ = b + k;
        }
        _commands.back().index_count += static_cast<uint32_t>(tri_count * 3);
        return;
    }
    const size_t count = closed ? n + 1 : n;
    const uint32_t base = begin(nullptr, count * per);
    for (size_t k = 0; k < count; ++k) {
        const size_t i = k % n;
        const Vec2 p = pts[i];
        const bool has_prev = closed || i > 0, has_next = closed || i + 1 < n;
        const Vec2 prev = pts[(i + n - 1) % n], next = pts[(i + 1) % n];
        Vec2 d0 = has_prev ? (p - prev).normalized() : (next - p).normalized();
        Vec2 d1 = has_next ? (next - p).normalized() : d0;
        if (d0 == Vec2{}) d0 = d1;
        if (d1 == Vec2{}) d1 = d0;
        const Vec2 n0 = perp(d0);
        Vec2 m = (n0 + perp(d1)).normalized();
        if (m == Vec2{}) m = n0;
        const float dot = std::max(m.dot(n0), 1.0f / MITER_LIMIT);
        const Vec2 off = m * (hw / dot);
        Color c = i < colors.size() ? colors[i] : color;
        if (aa) {
            c.a *= fade;
            const Vec2 fringe = m * ((hw + unit) / dot);
            const Color clear = c.with_alpha(0.0f);
            push_vertex(p + fringe, {}, clear);
            push_vertex(p + off, {}, c);
            push_vertex(p - off, {}, c);
            push_vertex(p - fringe, {}, clear);
        } else {
            push_vertex(p + off, {}, c);
            push_vertex(p - off, {}, c);
        }
    }
    for (size_t k = 0; k + 1 < count; ++k) {
        const uint32_t a = base + static_cast<uint32_t>(k * per), b = a + per;
        for (int s = 0; s < per - 1; ++s) {
            push_tri(a + s, a + s + 1, b + s + 1);
            push_tri(a + s, b + s + 1, b + s);
        }
    }
}

void DrawList::feather_offsets(std::span<const Vec2> pts, float half, std::vector<Vec2>& out) const {
    const size_t n = pts.size();
    out.resize(n);
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i) area += pts[i].cross(pts[(i + 1) % n]);
    const float outward = area >= 0.0f ? -1.0f : 1.0f;  // which side of an edge is outside
    for (size_t i = 0; i < n; ++i) {
        const Vec2 p = pts[i];
        out[i] = corner_offset((p - pts[(i + n - 1) % n]).normalized(), (pts[(i + 1) % n] - p).normalized(),
                               outward, half);
    }
}

void DrawList::push_fringe(uint32_t first_inner, uint32_t first_outer, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t j = (i + 1) % count;
        push_tri(first_inner + i, first_outer + i, first_outer + j);
        push_tri(first_inner + i, first_outer + j, first_inner + j);
    }
}

void DrawList::draw_line(Vec2 from, Vec2 to, Color color, float width, bool antialiased) {
    const Vec2 pts[2] = {from, to};
    stroke(pts, {}, color, width, false, antialiased);
}

void DrawList::draw_dashed_line(Vec2 from, Vec2 to, Color color, float width, float dash, bool aligned) {
    const float len = from.distance_to(to);
    if (len <= 0.0f || dash <= 0.0f) return;
    const Vec2 dir = (to - from) / len;
    const int steps = static_cast<int>(len / (dash * 2.0f));
    // Aligned: the pattern is centred so both ends look alike.
    const float start = aligned ? std::fmod(len, dash * 2.0f) * 0.5f : 0.0f;
    for (int i = 0; i <= steps; ++i) {
        const float a = start + i * dash * 2.0f;
        if (a >= len) break;
        const float b = std::min(a + dash, len);
        draw_line(from + dir * a, from + dir * b, color, width, false);
    }
}

void DrawList::draw_polyline(std::span<const Vec2> points, Color color, float width, bool antialiased) {
    const bool closed = points.size() > 2 && points.front() == points.back();
    stroke(closed ? points.first(points.size() - 1) : points, {}, color, width, closed, antialiased);
}

void DrawList::draw_arc(Vec2 center, float radius, float start_angle, float end_angle, int point_count,
                        Color color, float width, bool antialiased) {
    if (point_count < 2 || radius <= 0.0f) return;
    const float span = end_angle - start_angle;
    const bool full = std::fabs(span) >= 2.0f * std::numbers::pi_v<float> - 1e-4f;
    _scratch.clear();
    // A full circle is a closed ring: the last point would repeat the first.
    const int unique = full ? point_count - 1 : point_count;
    const float stepa = span / static_cast<float>(point_count - 1);
    for (int i = 0; i < std::max(unique, 2); ++i)
        _scratch.push_back(center + Vec2::from_angle(start_angle + stepa * i) * radius);
    stroke(_scratch, {}, color, width, full && unique > 2, antialiased);
}

void DrawList::draw_circle(Vec2 center, float radius, Color color) {
    if (radius <= 0.0f) return;
    const int segs = std::clamp(static_cast<int>(radius * 0.75f) + 12, DISC_MIN_SEGS, DISC_MAX_SEGS);
    // The soft edge of a regular polygon: every corner moves along its own radius by the same amount,
    // so the fill needs none of the general outline work.
    const UnitDisc& disc = unit_disc(segs);
    const float reach = device_unit() * 0.5f * disc.miter;
    const size_t n = static_cast<size_t>(segs);
    const uint32_t base = begin(nullptr, n * 2);
    const size_t v0 = base;
    _vertices.resize(v0 + n * 2);
    Vertex* v = _vertices.data() + v0;
    const Color clear = color.with_alpha(0.0f);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 u = disc.points[i];
        const Vec2 p = center + u * radius, off = u * reach;
        v[i] = {_xf.xform(p - off), {}, color};
        v[n + i] = {_xf.xform(p + off), {}, clear};
    }
    const size_t i0 = _indices.size();
    const size_t index_count = (n * 2 + (n - 2)) * 3;
    _indices.resize(i0 + index_count);
    uint32_t* ix = _indices.data() + i0;
    const uint32_t outer = base + static_cast<uint32_t>(n), count = static_cast<uint32_t>(n);
    for (uint32_t i = 0; i < count; ++i) {  // the fringe, as push_fringe lays it
        const uint32_t j = (i + 1) % count;
        *ix++ = base + i, *ix++ = outer + i, *ix++ = outer + j;
        *ix++ = base + i, *ix++ = outer + j, *ix++ = base + j;
    }
    for (uint32_t i = 1; i + 1 < count; ++i) *ix++ = base, *ix++ = base + i, *ix++ = base + i + 1;
    _commands.back().index_count += static_cast<uint32_t>(index_count);
}

void DrawList::fill_convex_or_not(std::span<const Vec2> pts, std::span<const Color> colors, Color color,
                                  std::span<const Vec2> uvs, const std::shared_ptr<Texture>& texture,
                                  bool convex) {
    const size_t n = pts.size();
    if (n < 3) return;
    // Soft edges: the outline moves in by half a device pixel, and a band fading to clear runs to half
    // a pixel outside it, so coverage ramps across the true edge.
    feather_offsets(pts, device_unit() * 0.5f, _offsets);
    const uint32_t base = begin(texture, n * 2);
    for (size_t i = 0; i < n; ++i)
        push_vertex(pts[i] - _offsets[i], i < uvs.size() ? uvs[i] : Vec2{},
                    i < colors.size() ? colors[i] : color);
    for (size_t i = 0; i < n; ++i) {
        const Color c = i < colors.size() ? colors[i] : color;
        push_vertex(pts[i] + _offsets[i], i < uvs.size() ? uvs[i] : Vec2{}, c.with_alpha(0.0f));
    }
    push_fringe(base, base + static_cast<uint32_t>(n), static_cast<uint32_t>(n));
    if (convex) {
        for (size_t i = 1; i + 1 < n; ++i)
            push_tri(base, base + static_cast<uint32_t>(i), base + static_cast<uint32_t>(i + 1));
        return;
    }
    // Ear clipping: handles the concave shapes (stars) as well as convex ones.
    float area = 0.0f;
    for (size_t i = 0; i < n; ++i) area += pts[i].cross(pts[(i + 1) % n]);
    std::vector<uint32_t>& idx = _ear_scratch;  // reused: polygons re-recorded every frame allocate nothing
    idx.resize(n);
    for (size_t i = 0; i < n; ++i) idx[i] = static_cast<uint32_t>(area >= 0 ? i : n - 1 - i);
    size_t guard = 0;
    while (idx.size() > 3 && guard++ < n * n) {
        bool clipped = false;
        for (size_t i = 0; i < idx.size(); ++i) {
            const uint32_t ia = idx[(i + idx.size() - 1) % idx.size()], ib = idx[i],
                           ic = idx[(i + 1) % idx.size()];
            const Vec2 a = pts[ia], b = pts[ib], c = pts[ic];
            if ((b - a).cross(c - b) <= 0.0f) continue;  // reflex corner
            bool inside = false;
            for (uint32_t j : idx)
                if (j != ia && j != ib && j != ic && point_in_triangle(pts[j], a, b, c)) {
                    inside = true;
                    break;
                }
            if (inside) continue;
            push_tri(base + ia, base + ib, base + ic);
            idx.erase(idx.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped) break;  // degenerate input: fan the rest
    }
    for (size_t i = 1; i + 1 < idx.size(); ++i) push_tri(base + idx[0], base + idx[i], base + idx[i + 1]);
}

void DrawList::draw_colored_polygon(std::span<const Vec2> points, Color color, std::span<const Vec2> uvs,
                                    std::shared_ptr<Texture> texture) {
    fill_convex_or_not(points, {}, color, uvs, texture);
}

void DrawList::draw_rect(const Rect2& rect, Color color, bool filled, float width) {
    const Vec2 p = rect.position, e = rect.end();
    if (filled) {
        // UVs span the rect, so a material can shade across it.
        const Vec2 q[4] = {p, {e.x, p.y}, e, {p.x, e.y}};
        const Vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        draw_textured_quad(nullptr, q, uv, color);
        return;
    }
    // Outline inside-out around the edge, like a hairline frame at the rectangle's border.
    const Vec2 q[4] = {p, {e.x, p.y}, e, {p.x, e.y}};
    stroke(q, {}, color, width, true, false);
}

void DrawList::draw_texture(const std::shared_ptr<Texture>& texture, Vec2 position, Color modulate) {
    if (!texture) return;
    draw_texture_rect(texture, {position, texture->size()}, false, modulate);
}

void DrawList::draw_texture_rect(const std::shared_ptr<Texture>& texture, const Rect2& rect, bool tile,
                                 Color modulate, bool transpose) {
    if (!texture || texture->width() <= 0) return;
    const Vec2 ts = texture->size();
    if (!tile) {
        draw_texture_rect_region(texture, rect, {{0, 0}, ts}, modulate, transpose);
        return;
    }
    // Tiling as whole and cut quads keeps UVs in 0..1, so clamped sampling never smears an edge.
    for (float y = 0; y < rect.size.y; y += ts.y)
        for (float x = 0; x < rect.size.x; x += ts.x) {
            const Vec2 part{std::min(ts.x, rect.size.x - x), std::min(ts.y, rect.size.y - y)};
            draw_texture_rect_region(texture, {rect.position + Vec2{x, y}, part}, {{0, 0}, part}, modulate,
                                     transpose);
        }
}

void DrawList::draw_texture_rect_region(const std::shared_ptr<Texture>& texture, const Rect2& rect,
                                        const Rect2& src, Color modulate, bool transpose) {
    if (!texture || texture->width() <= 0 || texture->height() <= 0) return;
    const Vec2 ts = texture->size();
    const Vec2 u0 = src.position / ts, u1 = src.end() / ts;
    const Vec2 p = rect.position, e = rect.end();
    const Vec2 q[4] = {p, {e.x, p.y}, e, {p.x, e.y}};
    Vec2 uv[4] = {u0, {u1.x, u0.y}, u1, {u0.x, u1.y}};
    if (transpose) std::swap(uv[1], uv[3]);
    draw_textured_quad(texture, q, uv, modulate);
}

void DrawList::draw_textured_quad(const std::shared_ptr<Texture>& texture, const Vec2 (&points)[4],
                                  const Vec2 (&uvs)[4], Color color) {
    // A quad on the pixel grid keeps hard edges (panels, glyphs); one turned off it gets a soft edge.
    const bool local_aligned = points[0].y == points[1].y && points[1].x == points[2].x &&
                               points[2].y == points[3].y && points[3].x == points[0].x;
    const bool aligned = local_aligned && _xf.x.y == 0.0f && _xf.y.x == 0.0f && raster_axis_aligned();
    if (aligned) {
        const uint32_t base = begin(texture, 4);
        for (int i = 0; i < 4; ++i) push_vertex(points[i], uvs[i], color);
        push_tri(base, base + 1, base + 2);
        push_tri(base, base + 2, base + 3);
        return;
    }
    // The outline's feather, as feather_offsets lays it for any polygon, worked out once per edge:
    // quads turned every frame (particles) are the common case.
    const float half = device_unit() * 0.5f;
    float area = 0.0f;
    for (int i = 0; i < 4; ++i) area += points[i].cross(points[(i + 1) & 3]);
    const float outward = area >= 0.0f ? -1.0f : 1.0f;
    Vec2 edge[4];
    for (int i = 0; i < 4; ++i) edge[i] = (points[(i + 1) & 3] - points[i]).normalized();
    Vec2 offsets[4];
    for (int i = 0; i < 4; ++i) offsets[i] = corner_offset(edge[(i + 3) & 3], edge[i], outward, half);
    // UVs of the moved corners from the quad's own mapping (exact for parallelograms), so the
    // picture does not shift under its soft edge.
    const Vec2 ex = points[1] - points[0], ey = points[3] - points[0];
    const float det = ex.cross(ey);
    auto uv_at = [&](Vec2 p) {
        if (std::fabs(det) < 1e-12f) return uvs[0];
        const Vec2 d = p - points[0];
        const float a = d.cross(ey) / det, b = ex.cross(d) / det;
        return uvs[0] + (uvs[1] - uvs[0]) * a + (uvs[3] - uvs[0]) * b;
    };
    const uint32_t base = begin(texture, 8);
    const size_t v0 = base;
    _vertices.resize(v0 + 8);
    Vertex* v = _vertices.data() + v0;
    const Color clear = color.with_alpha(0.0f);
    for (int i = 0; i < 4; ++i) {
        const Vec2 in = points[i] - offsets[i], out = points[i] + offsets[i];
        v[i] = {_xf.xform(in), uv_at(in), color};
        v[4 + i] = {_xf.xform(out), uv_at(out), clear};
    }
    // The two inner triangles, then the fringe as push_fringe lays it.
    const size_t i0 = _indices.size();
    _indices.resize(i0 + 30);
    uint32_t* ix = _indices.data() + i0;
    *ix++ = base, *ix++ = base + 1, *ix++ = base + 2;
    *ix++ = base, *ix++ = base + 2, *ix++ = base + 3;
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t j = (i + 1) & 3;
        *ix++ = base + i, *ix++ = base + 4 + i, *ix++ = base + 4 + j;
        *ix++ = base + i, *ix++ = base + 4 + j, *ix++ = base + j;
    }
    _commands.back().index_count += 30;
}

void DrawList::draw_triangles(const std::shared_ptr<Texture>& texture, std::span<const Vertex> vertices,
                              std::span<const uint32_t> indices) {
    const uint32_t base = begin(texture, vertices.size());
    for (const Vertex& v : vertices) push_vertex(v.position, v.uv, v.color);
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        if (indices[i] >= vertices.size() || indices[i + 1] >= vertices.size() ||
            indices[i + 2] >= vertices.size())
            continue;  // bad index: skip the triangle rather than read past the buffer
        push_tri(base + indices[i], base + indices[i + 1], base + indices[i + 2]);
    }
}

}  // namespace qv
