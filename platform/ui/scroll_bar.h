#pragma once
// A scroll bar over a Range whose page is the visible part. Drag the grabber, click the track to
// jump a page, or use the wheel. Theme (types "HScrollBar"/"VScrollBar"): styles scroll,
// scroll_focus, grabber, grabber_highlight, grabber_pressed.
#include "platform/ui/range.h"

namespace qv {

class ScrollBar : public Range {
  public:
    explicit ScrollBar(bool vertical, std::string name = {});
    [[nodiscard]] const char* class_name() const override { return _vertical ? "VScrollBar" : "HScrollBar"; }
    [[nodiscard]] Rect2 grabber_rect() const;  // local
    void scroll(double amount) { set_value(value() + amount); }

    Signal<> scrolling;  // the user moved it

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;
    void _gui_input(const InputEvent& event) override;
    void _mouse_hover_changed() override { queue_redraw(); }

  private:
    bool _vertical;
    bool _dragging = false;
    float _drag_grab = 0.0f;  // where on the grabber the drag started
};

}  // namespace qv
