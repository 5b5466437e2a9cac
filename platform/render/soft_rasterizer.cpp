/*
 * Draws untextured triangles on the CPU into a float picture with premultiplied colours, then
 * writes it into an image. begin sizes and clears the picture, draw sends each triangle of a list
 * through triangle, and store copies the result out through pixel, which undoes the
 * premultiplication. Several draw calls after one begin layer over each other in call order.
 */
#include "platform/render/soft_rasterizer.h"

#include <algorithm>
#include <cmath>

namespace qv {

void SoftRasterizer::begin(int width, int height) {
    // Negative sizes become 0, which leaves an empty buffer and loops that do not run.
    _w = std::max(width, 0), _h = std::max(height, 0);
    _px.assign(static_cast<size_t>(_w) * static_cast<size_t>(_h) * 4, 0.0f);
}

bool SoftRasterizer::draw(const DrawList& list, const Transform2D& to_pixels) {
    // Checked for the whole list before anything is drawn, so a refusal leaves the picture as it
    // was.
    for (const DrawList::Command& cmd : list.commands())
        if (cmd.texture && cmd.index_count > 0) return false;
    const auto vertices = list.vertices();
    const auto indices = list.indices();
    for (const DrawList::Command& cmd : list.commands()) {
        // The range is cut to the index buffer, and the loop drops an incomplete last triangle: 7
        // indices draw two.
        const size_t end =
            std::min<size_t>(static_cast<size_t>(cmd.first_index) + cmd.index_count, indices.size());
        for (size_t i = cmd.first_index; i + 3 <= end; i += 3) {
            const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
            if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
            triangle(vertices[a], vertices[b], vertices[c], to_pixels);
        }
    }
    return true;
}

namespace {
// A directed edge. at() is a cross product: positive on the inner side for the winding triangle()
// sets up, 0 on the line, and linear in between, so it also serves as the corner weight.
struct Edge {
    float ax, ay, dx, dy;
    bool inclusive;  // a centre exactly on it counts: one of the two triangles sharing an edge takes it
    [[nodiscard]] float at(float x, float y) const { return dx * (y - ay) - dy * (x - ax); }
};
Edge edge(Vec2 a, Vec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    // With equal winding, two neighbours run along their shared edge in opposite directions, so
    // this holds for exactly one of them. Without it a centre on the edge would be blended twice
    // or not at all.
    return {a.x, a.y, dx, dy, dy > 0.0f || (dy == 0.0f && dx < 0.0f)};
}
}  // namespace

void SoftRasterizer::triangle(const Vertex& va, const Vertex& vb, const Vertex& vc, const Transform2D& xf) {
    Vec2 p0 = xf.xform(va.position), p1 = xf.xform(vb.position), p2 = xf.xform(vc.position);
    Color c0 = va.color, c1 = vb.color, c2 = vc.color;
    float area = (p1.x - p0.x) * (p2.y - p0.y) - (p1.y - p0.y) * (p2.x - p0.x);
    // The negated comparison also rejects a NaN area.
    if (!(std::fabs(area) > 1e-9f) || !std::isfinite(area)) return;  // no area, or corners not finite
    // Mirrored transforms or reversed indices give a negative area; swapping two corners with
    // their colours makes inside mean positive for all three edges.
    if (area < 0.0f) {
        std::swap(p1, p2);
        std::swap(c1, c2);
        area = -area;
    }
    // Pixel centres (x + 0.5) within the triangle's box, inside the picture (clamped as floats: a
    // corner far outside must not overflow the conversion).
    const auto first = [](float lo, int n) {
        // A left side at 2.3 gives ceil(1.8) = 2, whose centre 2.5 is the first one inside.
        return static_cast<int>(std::clamp(std::ceil(lo - 0.5f), 0.0f, static_cast<float>(n)));
    };
    const auto last = [](float hi, int n) {
        // A right side at 5.4 gives floor(4.9) = 4, centre 4.5. The lower limit -1 lets a triangle
        // left of the picture end up with no columns.
        return static_cast<int>(std::clamp(std::floor(hi - 0.5f), -1.0f, static_cast<float>(n - 1)));
    };
    const int x0 = first(std::min({p0.x, p1.x, p2.x}), _w), x1 = last(std::max({p0.x, p1.x, p2.x}), _w);
    const int y0 = first(std::min({p0.y, p1.y, p2.y}), _h), y1 = last(std::max({p0.y, p1.y, p2.y}), _h);
    if (x0 > x1 || y0 > y1) return;
    // w0 weighs p0 (the edge opposite it), and so on; they sum to the area.
    const Edge e0 = edge(p1, p2), e1 = edge(p2, p0), e2 = edge(p0, p1);
    // Dividing by the area makes the three weights sum to 1, up to rounding.
    const float inv = 1.0f / area;
    const auto inside = [](const Edge& e, float w) { return w > 0.0f || (w == 0.0f && e.inclusive); };
    for (int y = y0; y <= y1; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        float* row = _px.data() + (static_cast<size_t>(y) * static_cast<size_t>(_w)) * 4;
        for (int x = x0; x <= x1; ++x) {
            const float cx = static_cast<float>(x) + 0.5f;
            const float w0 = e0.at(cx, cy), w1 = e1.at(cx, cy), w2 = e2.at(cx, cy);
            if (!inside(e0, w0) || !inside(e1, w1) || !inside(e2, w2)) continue;
            const float b0 = w0 * inv, b1 = w1 * inv, b2 = w2 * inv;
            const float a = std::clamp(c0.a * b0 + c1.a * b1 + c2.a * b2, 0.0f, 1.0f);
            if (a <= 0.0f) continue;
            const float r = std::clamp(c0.r * b0 + c1.r * b1 + c2.r * b2, 0.0f, 1.0f);
            const float g = std::clamp(c0.g * b0 + c1.g * b1 + c2.g * b2, 0.0f, 1.0f);
            const float b = std::clamp(c0.b * b0 + c1.b * b1 + c2.b * b2, 0.0f, 1.0f);
            float* px = row + static_cast<size_t>(x) * 4;
            // Source over destination: the new colour is multiplied by its alpha here, the stored
            // one already is. Alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
            const float keep = 1.0f - a;
            px[0] = r * a + px[0] * keep;
            px[1] = g * a + px[1] * keep;
            px[2] = b * a + px[2] * keep;
            px[3] = a + px[3] * keep;
        }
    }
}

Color SoftRasterizer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _w || y >= _h) return {0, 0, 0, 0};
    const float* px =
        _px.data() + (static_cast<size_t>(y) * static_cast<size_t>(_w) + static_cast<size_t>(x)) * 4;
    // Nothing was drawn here, and the division below needs a nonzero alpha.
    if (px[3] <= 0.0f) return {0, 0, 0, 0};
    return {std::min(px[0] / px[3], 1.0f), std::min(px[1] / px[3], 1.0f), std::min(px[2] / px[3], 1.0f),
            std::min(px[3], 1.0f)};
}

// Overwrites rather than blends: transparent pixels replace what the image held too. x and y place
// the picture's top-left corner and may be negative, as parts outside the image are skipped. An
// image that is not RGBA8 is left untouched.
void SoftRasterizer::store(Image& out, int x, int y) const {
    if (out.format() != ImageFormat::Rgba8) return;
    const auto data = out.data();
    const auto byte = [](float v) {
        // Rounds to the nearest level, so 0.5 becomes 127.5 and then 128.
        return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    for (int py = 0; py < _h; ++py) {
        const int oy = y + py;
        if (oy < 0 || oy >= out.height()) continue;
        for (int px = 0; px < _w; ++px) {
            const int ox = x + px;
            if (ox < 0 || ox >= out.width()) continue;
            const Color c = pixel(px, py);
            uint8_t* d =
                data.data() +
                (static_cast<size_t>(oy) * static_cast<size_t>(out.width()) + static_cast<size_t>(ox)) * 4;
            d[0] = byte(c.r), d[1] = byte(c.g), d[2] = byte(c.b), d[3] = byte(c.a);
        }
    }
}

}  // namespace qv
