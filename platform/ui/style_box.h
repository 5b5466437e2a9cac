#pragma once
// StyleBox: how a control's rectangle is painted, and the content margins inside it.
#include <memory>

#include "platform/core/rect2.h"
#include "platform/render/draw_list.h"

namespace qv {

enum Side : int { SIDE_LEFT = 0, SIDE_TOP = 1, SIDE_RIGHT = 2, SIDE_BOTTOM = 3 };

class StyleBox {
  public:
    virtual ~StyleBox() = default;
    [[nodiscard]] virtual std::shared_ptr<StyleBox> duplicate() const = 0;  // a deep copy
    virtual void draw(DrawList& list, const Rect2& rect) const = 0;

    // A content margin < 0 means "the style's own" (a flat box uses its border width).
    void set_content_margin(Side side, float value) { _content_margin[side] = value; }
    void set_content_margin_all(float value);
    [[nodiscard]] float content_margin(Side side) const { return _content_margin[side]; }
    [[nodiscard]] float get_margin(Side side) const;  // the effective margin
    [[nodiscard]] Vec2 get_minimum_size() const;      // the margins on both sides
    [[nodiscard]] Vec2 get_offset() const { return {get_margin(SIDE_LEFT), get_margin(SIDE_TOP)}; }
    [[nodiscard]] Rect2 content_rect(const Rect2& rect) const;  // rect minus the margins

  protected:
    [[nodiscard]] virtual float _style_margin(Side side) const { return 0.0f; }
    float _content_margin[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
};

// Draws nothing (e.g. "no focus frame"); margins still apply.
class StyleBoxEmpty : public StyleBox {
  public:
    [[nodiscard]] std::shared_ptr<StyleBox> duplicate() const override {
        return std::make_shared<StyleBoxEmpty>(*this);
    }
    void draw(DrawList&, const Rect2&) const override {}
};

}  // namespace qv
