#pragma once
// A container that draws the style "panel" and places its children in the style's content rect.
#include "platform/ui/container.h"

namespace qv {

class PanelContainer : public Container {
  public:
    explicit PanelContainer(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "PanelContainer"; }

  protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;
    void _draw(DrawList& list) override;
};

}  // namespace qv
