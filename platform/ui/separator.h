#pragma once
// A horizontal (HSeparator) or vertical (VSeparator) rule: the style "separator" drawn as a line
// across the middle; the constant "separation" is the control's thickness.
#include "platform/ui/control.h"

namespace qv {

class Separator : public Control {
  public:
    explicit Separator(bool vertical, std::string name = {});
    [[nodiscard]] const char* class_name() const override { return _vertical ? "VSeparator" : "HSeparator"; }

  protected:
    Vec2 _get_minimum_size() const override;
    void _draw(DrawList& list) override;

  private:
    bool _vertical;
};

class HSeparator : public Separator {
  public:
    explicit HSeparator(std::string name = {}) : Separator(false, std::move(name)) {}
};

class VSeparator : public Separator {
  public:
    explicit VSeparator(std::string name = {}) : Separator(true, std::move(name)) {}
};

}  // namespace qv
