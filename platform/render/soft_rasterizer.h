#pragma once
// SoftRasterizer: draws the plain-coloured triangles of draw lists into a small picture on the CPU,
// by the rules the GPU draws them with: a pixel is covered when its centre lies inside a triangle
// (on an edge shared by two triangles, by exactly one of them), colours interpolate across it, and
// each triangle blends over what is there as the renderer blends (alpha over). The picture keeps
// straight alpha, so drawn as a texture at whole pixels over any background it gives what drawing
// the list itself there would. For drawings that only move: recorded once into a picture, then laid
// as one quad instead of their many triangles.
#include <cstdint>
#include <vector>

#include "platform/core/transform2d.h"
#include "platform/render/draw_list.h"
#include "platform/render/image.h"

namespace qv {

class SoftRasterizer {
  public:
    // A clear picture of w x h pixels (the buffer is kept from one picture to the next).
    void begin(int width, int height);
    // Draws the list, its local space placed into the picture's pixels by `to_pixels`. False, with
    // nothing drawn, when the list draws a texture: only plain shapes are drawn here.
    bool draw(const DrawList& list, const Transform2D& to_pixels);
    // The picture into `out` (RGBA8) with its top-left at (x, y); what falls outside is left out.
    void store(Image& out, int x, int y) const;
    [[nodiscard]] int width() const { return _w; }
    [[nodiscard]] int height() const { return _h; }
    // One pixel, straight alpha (for tests).
    [[nodiscard]] Color pixel(int x, int y) const;

  private:
    void triangle(const Vertex& a, const Vertex& b, const Vertex& c, const Transform2D& xf);

    int _w = 0, _h = 0;
    std::vector<float> _px;  // premultiplied RGBA, rows top to bottom
};

}  // namespace qv
