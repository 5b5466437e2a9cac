#pragma once
// A plain background: the theme style "panel". Stops the mouse by default.
#include "platform/ui/control.h"

namespace qv {

class Panel : public Control {
  public:
    explicit Panel(std::string name = {}) : Control(std::move(name)) {}
    [[nodiscard]] const char* class_name() const override { return "Panel"; }

  protected:
    void _draw(DrawList& list) override {
        if (auto s = get_theme_stylebox("panel")) s->draw(list, local_rect());
    }
};

}  // namespace qv
