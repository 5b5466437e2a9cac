#pragma once
// An RGBA float canvas with anti-aliased shape drawing from signed distances, saved as PNG.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/color.h"

namespace qv::assetgen {

struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

// A game colour at the given opacity.
constexpr Rgba rgba(const Color& c, float alpha = 1.0f) {
    return {c.r, c.g, c.b, alpha};
}

class Image {
  public:
    // Starts transparent; the colour under zero alpha is white so filtering never darkens edges.
    Image(int w, int h) : _w(w), _h(h), _px(static_cast<size_t>(w) * h, Rgba{1, 1, 1, 0}) {}
    [[nodiscard]] int width() const { return _w; }
    [[nodiscard]] int height() const { return _h; }
    [[nodiscard]] Rgba& at(int x, int y) { return _px[static_cast<size_t>(y) * _w + x]; }

    // Source-over blend of colour c with coverage cov (0..1).
    void blend(int x, int y, Rgba c, float cov);
    // Fills where the distance function (pixels, negative inside) is below zero, smoothed over one pixel,
    // inside the box [x0, x1) x [y0, y1).
    void fill_sdf(const std::function<float(float, float)>& sdf, Rgba c, int x0, int y0, int x1, int y1);
    void fill_sdf(const std::function<float(float, float)>& sdf, Rgba c) { fill_sdf(sdf, c, 0, 0, _w, _h); }
    // Fills like fill_sdf with a soft edge: the alpha rises over `feather` pixels inside the
    // outline, and a halo of `halo_alpha` fades out over about `halo` pixels beyond it.
    void fill_soft(const std::function<float(float, float)>& sdf, Rgba c, float feather, float halo,
                   float halo_alpha, int x0, int y0, int x1, int y1);
    void fill_soft(const std::function<float(float, float)>& sdf, Rgba c, float feather, float halo = 0.0f,
                   float halo_alpha = 0.0f) {
        fill_soft(sdf, c, feather, halo, halo_alpha, 0, 0, _w, _h);
    }
    // Multiplies the alpha by 1 - depth * n, n the given noise value (0..1) at each pixel.
    void grain(const std::function<float(int, int)>& noise, float depth);
    // Adds a soft radial glow: alpha = a * (1 - d/r)^power.
    void glow(float cx, float cy, float radius, Rgba c, float power, int x0, int y0, int x1, int y1);
    void glow(float cx, float cy, float radius, Rgba c, float power) {
        glow(cx, cy, radius, c, power, 0, 0, _w, _h);
    }

    [[nodiscard]] std::vector<uint8_t> png() const;
    bool save(const std::string& path) const;

  private:
    int _w, _h;
    std::vector<Rgba> _px;
};

// Signed distances (pixels; negative inside).
namespace sd {
float circle(float x, float y, float cx, float cy, float r);
float ring(float x, float y, float cx, float cy, float r, float half_width);
float segment(float x, float y, float ax, float ay, float bx, float by, float half_width);
float box(float x, float y, float cx, float cy, float hw, float hh, float radius);
float star(float x, float y, float cx, float cy, float r_out, float r_in, int points, float rot);
float ellipse(float x, float y, float cx, float cy, float rx, float ry);
float arc(float x, float y, float cx, float cy, float r, float half_width, float a0, float a1);
}  // namespace sd

}  // namespace qv::assetgen
