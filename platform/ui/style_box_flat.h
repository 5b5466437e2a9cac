#pragma once
// A flat box: background, a border per side, rounded corners per corner, a soft shadow, expand
// margins, optional antialiased edges.
#include "platform/core/color.h"
#include "platform/ui/style_box.h"

namespace qv {

enum Corner : int {
    CORNER_TOP_LEFT = 0,
    CORNER_TOP_RIGHT = 1,
    CORNER_BOTTOM_RIGHT = 2,
    CORNER_BOTTOM_LEFT = 3
};

class StyleBoxFlat : public StyleBox {
  public:
    [[nodiscard]] std::shared_ptr<StyleBox> duplicate() const override {
        return std::make_shared<StyleBoxFlat>(*this);
    }
    void draw(DrawList& list, const Rect2& rect) const override;

    Color bg_color{0.6f, 0.6f, 0.6f, 1.0f};
    bool draw_center = true;
    Color border_color{0.8f, 0.8f, 0.8f, 1.0f};
    bool border_blend = false;              // the border fades into the background
    int border_width[4] = {0, 0, 0, 0};     // by Side
    int corner_radius[4] = {0, 0, 0, 0};    // by Corner
    int corner_detail = 8;                  // segments per corner
    float expand_margin[4] = {0, 0, 0, 0};  // by Side: drawn outside the rect
    Color shadow_color{0.0f, 0.0f, 0.0f, 0.6f};
    int shadow_size = 0;
    Vec2 shadow_offset;
    bool anti_aliasing = true;
    float anti_aliasing_size = 1.0f;

    void set_border_width_all(int w);
    void set_corner_radius_all(int r);

  protected:
    [[nodiscard]] float _style_margin(Side side) const override {
        return static_cast<float>(border_width[side]);
    }
};

}  // namespace qv
