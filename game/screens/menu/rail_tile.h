#pragma once
// RailTile: one song tile of the menu's sector rail. A flat-styled button that never takes the focus.
// A finger or mouse that moves more than the dead zone after pressing turns the press into a drag of
// the rail: the press is cancelled (no `pressed` on release) and the motion goes to `dragged`.
#include <functional>

#include "platform/ui/button.h"

namespace qv {

class RailTile : public Button {
  public:
    static constexpr float DRAG_DEADZONE = 2.0f;

    RailTile();
    [[nodiscard]] const char* class_name() const override { return "RailTile"; }

    std::function<void(float dx)> dragged;  // horizontal motion of a drag, in pixels

  protected:
    void _gui_input(const InputEvent& event) override;

  private:
    bool _armed = false;
    bool _dragging = false;
    Vec2 _press_at;
};

}  // namespace qv
