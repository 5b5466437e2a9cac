/*
 * Adds the margins of the style "panel" to the children's minimum size and takes them off again at
 * layout, so the children stay inside the frame.
 */
#include "platform/ui/panel_container.h"

#include <algorithm>

namespace qv {

PanelContainer::PanelContainer(std::string name) : Container(std::move(name)) {
    set_mouse_filter(MouseFilter::Stop);
}

Vec2 PanelContainer::_get_minimum_size() const {
    const Vec2 m = children_minimum_size();
    const auto s = get_theme_stylebox("panel");
    return s ? m + s->get_minimum_size() : m;
}

void PanelContainer::_sort_children() {
    std::vector<Control*> kids;
    sortable_children(kids);
    const auto s = get_theme_stylebox("panel");
    const Rect2 r = s ? s->content_rect(local_rect()) : local_rect();
    // Each child gets the same rect, so several children lie over one another.
    for (Control* c : kids) fit_child_in_rect(c, r);
}

void PanelContainer::_draw(DrawList& list) {
    if (auto s = get_theme_stylebox("panel")) s->draw(list, local_rect());
}

}  // namespace qv
