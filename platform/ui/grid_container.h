#pragma once
// Children in rows of `columns` cells. A column is as wide as its widest child, a row as tall as
// its tallest; columns (rows) holding a child with the expand flag share the spare room.
// Theme constants "h_separation", "v_separation".
#include "platform/ui/container.h"

namespace qv {

class GridContainer : public Container {
  public:
    explicit GridContainer(std::string name = {}) : Container(std::move(name)) {}
    [[nodiscard]] const char* class_name() const override { return "GridContainer"; }
    void set_columns(int columns);
    [[nodiscard]] int columns() const { return _columns; }

  protected:
    Vec2 _get_minimum_size() const override;
    void _sort_children() override;

  private:
    int _columns = 1;
};

}  // namespace qv
