#pragma once
// Gradient: colour stops (offset 0..1), linear between them; renders 1D and 2D gradient images.
#include <vector>

#include "platform/core/color.h"
#include "platform/core/vec2.h"
#include "platform/render/image.h"

namespace qv {

enum class GradientFill : uint8_t { Linear, Radial };

class Gradient {
  public:
    Gradient() = default;
    Gradient(std::initializer_list<std::pair<float, Color>> stops);
    void add_point(float offset, Color color);  // kept sorted by offset
    void clear() { _stops.clear(); }
    [[nodiscard]] int point_count() const { return static_cast<int>(_stops.size()); }
    [[nodiscard]] Color sample(float offset) const;  // clamped; white when empty

    // A strip: left to right, or top to bottom when vertical.
    [[nodiscard]] Image make_image_1d(int width, int height = 1, bool vertical = false) const;
    // 2D: from/to are UV points (0..1). Linear runs along from->to; radial has `to` on the edge.
    [[nodiscard]] Image make_image_2d(int width, int height, Vec2 from, Vec2 to,
                                      GradientFill fill = GradientFill::Linear) const;

    static constexpr int DEFAULT_WIDTH = 256;

  private:
    std::vector<std::pair<float, Color>> _stops;
};

}  // namespace qv
