#pragma once
// HSlider: a horizontal range set by dragging the grabber, clicking the track, the arrow keys or
// the wheel. Theme (type "HSlider"): styles slider (track), grabber_area (fill up to the grabber),
// grabber_area_highlight (fill while hovered or dragged); icons grabber, grabber_highlight;
// constants grabber_offset (vertical), center_grabber.
#include "platform/ui/range.h"

namespace qv {

class HSlider : public Range {
  public:
    explicit HSlider(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "HSlider"; }
    void theme_type_chain(std::vector<std::string_view>& out) const override;

    [[nodiscard]] float grabber_center_x() const;  // where the grabber is drawn, local

    Signal<> drag_started;
    Signal<bool> drag_ended;  // true when the value changed during the drag

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;
    void _gui_input(const InputEvent& event) override;
    void _mouse_hover_changed() override { queue_redraw(); }
    void _value_changed_hook() override { _drag_changed = _drag_changed || _dragging; }

  private:
    [[nodiscard]] Vec2 grabber_size() const;
    void set_from_x(float x);

    bool _dragging = false;
    bool _drag_changed = false;
};

}  // namespace qv
