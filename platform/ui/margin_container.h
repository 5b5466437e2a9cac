#pragma once
// Every child fills the rect minus the theme constants "margin_left/top/right/bottom".
#include "platform/ui/container.h"

namespace qv {

class MarginContainer : public Container {
  public:
    explicit MarginContainer(std::string name = {}) : Container(std::move(name)) {}
    [[nodiscard]] const char* class_name() const override { return "MarginContainer"; }

  protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;
};

}  // namespace qv
