#pragma once
// Every child at its minimum size, centred (or at the top-left corner's centre point).
#include "platform/ui/container.h"

namespace qv {

class CenterContainer : public Container {
  public:
    explicit CenterContainer(std::string name = {}) : Container(std::move(name)) {}
    [[nodiscard]] const char* class_name() const override { return "CenterContainer"; }

  protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;

  private:
    bool _top_left = false;
};

}  // namespace qv
