/*
 * Draws shapes by asking a distance function how far each pixel centre lies from an outline and
 * turning that into coverage. The fills and the glow loop over a box clipped to the canvas and
 * hand each pixel to blend, which does the mixing. Colours are kept as unclamped floats with
 * straight alpha until png converts them to bytes.
 */
#include "tools/assetgen/image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>

#include "tools/assetgen/file_util.h"

namespace qv::assetgen {

// Colour is not premultiplied, so the weighted sum is divided by the new alpha. Half coverage over
// a pixel of alpha 0.5 gives alpha 0.75, with two thirds new colour and one third old.
void Image::blend(int x, int y, Rgba c, float cov) {
    if (x < 0 || y < 0 || x >= _w || y >= _h || cov <= 0.0f) return;
    Rgba& d = at(x, y);
    const float sa = std::clamp(c.a * cov, 0.0f, 1.0f);
    const float oa = sa + d.a * (1.0f - sa);
    // Avoids dividing by zero and keeps the colour stored under a transparent pixel.
    if (oa <= 1e-6f) return;
    d.r = (c.r * sa + d.r * d.a * (1.0f - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1.0f - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1.0f - sa)) / oa;
    d.a = oa;
}

void Image::fill_sdf(const std::function<float(float, float)>& sdf, Rgba c, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(_h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(_w, x1); ++x) {
            // At the pixel centre, a distance of -0.5 gives full coverage, 0 gives half and 0.5
            // none.
            const float d = sdf(x + 0.5f, y + 0.5f);
            blend(x, y, c, std::clamp(0.5f - d, 0.0f, 1.0f));
        }
}

void Image::fill_soft(const std::function<float(float, float)>& sdf, Rgba c, float feather, float halo,
                      float halo_alpha, int x0, int y0, int x1, int y1) {
    const float f = std::max(feather, 1.0f);
    for (int y = std::max(0, y0); y < std::min(_h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(_w, x1); ++x) {
            const float d = sdf(x + 0.5f, y + 0.5f);
            // With a feather of 4 the coverage is 0 at distance 0.5, half at -1.5 and full at
            // -3.5; the next line smooths both ends of the ramp.
            const float u = std::clamp((0.5f - d) / f, 0.0f, 1.0f);
            float cov = u * u * (3.0f - 2.0f * u);
            if (halo > 0.0f)
                cov = std::max(cov, halo_alpha * std::exp(-std::max(d, 0.0f) / halo));
            if (cov > 0.0f) blend(x, y, c, cov);
        }
}

void Image::grain(const std::function<float(int, int)>& noise, float depth) {
    for (int y = 0; y < _h; ++y)
        for (int x = 0; x < _w; ++x) at(x, y).a *= 1.0f - depth * std::clamp(noise(x, y), 0.0f, 1.0f);
}

void Image::glow(float cx, float cy, float radius, Rgba c, float power, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(_h, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(_w, x1); ++x) {
            const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / radius;
            // Beyond the radius the base of pow would be negative.
            if (d >= 1.0f) continue;
            blend(x, y, c, std::pow(1.0f - d, power));
        }
}

std::vector<uint8_t> Image::png() const {
    std::vector<uint8_t> rgba(_px.size() * 4);
    for (size_t i = 0; i < _px.size(); ++i) {
        const Rgba& p = _px[i];
        rgba[i * 4 + 0] = static_cast<uint8_t>(std::lround(std::clamp(p.r, 0.0f, 1.0f) * 255.0f));
        rgba[i * 4 + 1] = static_cast<uint8_t>(std::lround(std::clamp(p.g, 0.0f, 1.0f) * 255.0f));
        rgba[i * 4 + 2] = static_cast<uint8_t>(std::lround(std::clamp(p.b, 0.0f, 1.0f) * 255.0f));
        rgba[i * 4 + 3] = static_cast<uint8_t>(std::lround(std::clamp(p.a, 0.0f, 1.0f) * 255.0f));
    }
    std::vector<uint8_t> out;
    // The lambda converts to a plain function pointer, so it cannot capture and gets the output
    // vector through ctx.
    stbi_write_png_to_func(
        [](void* ctx, void* data, int size) {
            auto* v = static_cast<std::vector<uint8_t>*>(ctx);
            v->insert(v->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        },
        &out, _w, _h, 4, rgba.data(), _w * 4);
    return out;
}

bool Image::save(const std::string& path) const {
    return write_bytes(path, png());
}

namespace sd {

float circle(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

float ring(float x, float y, float cx, float cy, float r, float half_width) {
    return std::fabs(std::hypot(x - cx, y - cy) - r) - half_width;
}

float segment(float x, float y, float ax, float ay, float bx, float by, float half_width) {
    const float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    // Clamping the projection to 0..1 gives round ends; the small divisor floor turns a segment of
    // zero length into a dot.
    const float h = std::clamp((px * dx + py * dy) / std::max(dx * dx + dy * dy, 1e-6f), 0.0f, 1.0f);
    return std::hypot(px - dx * h, py - dy * h) - half_width;
}

float box(float x, float y, float cx, float cy, float hw, float hh, float radius) {
    // The box is shrunk by the radius and the distance grown back by it, which rounds the corners
    // without changing the overall size.
    const float qx = std::fabs(x - cx) - hw + radius, qy = std::fabs(y - cy) - hh + radius;
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - radius;
}

float star(float x, float y, float cx, float cy, float r_out, float r_in, int points, float rot) {
    // Distance to the star polygon by its edges, sign by the polar radius test.
    float best = 1e9f;
    const int n = points * 2;
    float px[64], py[64];
    for (int i = 0; i < n && i < 64; ++i) {
        // The quarter turn taken off puts the first tip at the top, since y grows downwards.
        const float a = rot + static_cast<float>(i) * 3.14159265f / points - 1.5707963f;
        const float r = (i % 2 == 0) ? r_out : r_in;
        px[i] = cx + r * std::cos(a);
        py[i] = cy + r * std::sin(a);
    }
    bool inside = false;
    for (int i = 0, j = n - 1; i < n; j = i++) {
        best = std::min(best, segment(x, y, px[j], py[j], px[i], py[i], 0.0f));
        // Even-odd crossing test. The first condition holds only if the edge's ends differ in y,
        // so the division is never by zero.
        if (((py[i] > y) != (py[j] > y)) && (x < (px[j] - px[i]) * (y - py[i]) / (py[j] - py[i]) + px[i]))
            inside = !inside;
    }
    return inside ? -best : best;
}

// An estimate that is exact along the shorter axis. With radii 20 and 10, a point 30 out on the
// long axis gives 5.
float ellipse(float x, float y, float cx, float cy, float rx, float ry) {
    const float nx = (x - cx) / rx, ny = (y - cy) / ry;
    const float k = std::hypot(nx, ny);
    return (k - 1.0f) * std::min(rx, ry);
}

float arc(float x, float y, float cx, float cy, float r, float half_width, float a0, float a1) {
    float a = std::atan2(y - cy, x - cx);
    // atan2 returns -pi to pi, so an arc from 3 to 4 finds a point at -2.5 only after a full turn
    // makes it 3.78.
    if (a < a0) a += 6.2831853f;
    if (a >= a0 && a <= a1) return ring(x, y, cx, cy, r, half_width);
    const float ex0 = cx + r * std::cos(a0), ey0 = cy + r * std::sin(a0);
    const float ex1 = cx + r * std::cos(a1), ey1 = cy + r * std::sin(a1);
    return std::min(std::hypot(x - ex0, y - ey0), std::hypot(x - ex1, y - ey1)) - half_width;
}

}  // namespace sd
}  // namespace qv::assetgen
