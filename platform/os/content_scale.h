#pragma once
// ContentScale: maps a design space (e.g. 1920x1080 or 1280x720) onto the window. Keep: uniform
// scale, letterboxed and centred. Expand: uniform scale, the visible design area grows along the
// longer side. Ignore: design units are window pixels.
#include <cstdint>

#include "platform/core/rect2.h"
#include "platform/core/transform2d.h"

namespace qv {

enum class ContentAspect : uint8_t { Ignore, Keep, Expand };

class ContentScale {
  public:
    ContentScale() = default;
    ContentScale(Vec2 design_size, ContentAspect aspect) : _design(design_size), _aspect(aspect) {}

    [[nodiscard]] Vec2 design_size() const { return _design; }
    [[nodiscard]] ContentAspect aspect() const { return _aspect; }
    [[nodiscard]] float scale(Vec2 window) const;            // design unit -> pixels
    [[nodiscard]] Transform2D transform(Vec2 window) const;  // design -> window pixels
    [[nodiscard]] Vec2 visible_size(Vec2 window) const;      // the window's extent in design units
    [[nodiscard]] Rect2 to_design(Vec2 window, const Rect2& pixels) const;  // e.g. the safe area

  private:
    Vec2 _design{0.0f, 0.0f};
    ContentAspect _aspect = ContentAspect::Ignore;
};

}  // namespace qv
