/*
 * Fills the control's local rectangle with one stored colour; a new colour queues a redraw, and
 * the rectangle is read at draw time, so the fill follows the control's current size.
 */
#pragma once
// A rectangle of one colour (dimmers, rules, bars).
#include "platform/ui/control.h"

namespace qv {

class ColorRect : public Control {
  public:
    explicit ColorRect(Color color = {1, 1, 1, 1}, std::string name = {})
        : Control(std::move(name)), _color(color) {}
    [[nodiscard]] const char* class_name() const override { return "ColorRect"; }
    void set_color(Color c) {
        _color = c;
        queue_redraw();
    }
    [[nodiscard]] Color color() const { return _color; }

  protected:
    void _draw(DrawList& list) override { list.draw_rect(local_rect(), _color); }

  private:
    Color _color;
};

}  // namespace qv
