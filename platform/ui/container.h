#pragma once
// Container: a control that places its visible child controls itself. A change in a child's
// minimum size, flags or visibility queues a sort, which the Gui runs once per frame.
#include <vector>

#include "platform/ui/control.h"

namespace qv {

class Container : public Control {
  public:
    explicit Container(std::string name = {});
    [[nodiscard]] const char* class_name() const override { return "Container"; }

    void queue_sort();  // deferred to the Gui's layout step (immediate without a Gui)
    [[nodiscard]] bool is_sort_queued() const { return _sort_queued; }
    void sort_now();  // runs the sort right away
    // Places a child inside `rect` following its size flags (fill, or shrink to begin/centre/end).
    void fit_child_in_rect(Control* child, const Rect2& rect);

    Signal<> sort_children;  // after each sort

  protected:
    void _enter_tree() override;
    virtual void _sort_children() {}
    // The children a sort places: visible controls, in order.
    void sortable_children(std::vector<Control*>& out) const;
    // The largest combined minimum size among them, per axis (containers that stack children).
    [[nodiscard]] Vec2 children_minimum_size() const;

  private:
    bool _sort_queued = false;
};

}  // namespace qv
