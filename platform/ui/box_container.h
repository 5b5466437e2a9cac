#pragma once
// Row (HBoxContainer) and column (VBoxContainer) of children with a separation between them
// (theme constant "separation", negative allowed). Children with the expand flag share the spare
// room by stretch ratio; without any, `alignment` places the packed children.
#include "platform/ui/container.h"

namespace qv {

enum class BoxAlignment : uint8_t { Begin, Center, End };

class BoxContainer : public Container {
  public:
    explicit BoxContainer(bool vertical, std::string name = {});
    [[nodiscard]] const char* class_name() const override {
        return _vertical ? "VBoxContainer" : "HBoxContainer";
    }
    void theme_type_chain(std::vector<std::string_view>& out) const override;

    void set_alignment(BoxAlignment a);
    [[nodiscard]] BoxAlignment alignment() const { return _alignment; }

  protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;

  private:
    bool _vertical;
    BoxAlignment _alignment = BoxAlignment::Begin;
};

class HBoxContainer : public BoxContainer {
  public:
    explicit HBoxContainer(std::string name = {}) : BoxContainer(false, std::move(name)) {}
};

class VBoxContainer : public BoxContainer {
  public:
    explicit VBoxContainer(std::string name = {}) : BoxContainer(true, std::move(name)) {}
};

}  // namespace qv
