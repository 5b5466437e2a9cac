/*
 * Adds the four themed margins to the children's minimum size and, when sorting, hands every
 * sortable child the same inner rect, so several children overlap.
 */
#include "platform/ui/margin_container.h"

#include <algorithm>

namespace qv {

Vec2 MarginContainer::_get_minimum_size() const {
    const Vec2 m = children_minimum_size();
    return m +
           Vec2{static_cast<float>(get_theme_constant("margin_left") + get_theme_constant("margin_right")),
                static_cast<float>(get_theme_constant("margin_top") + get_theme_constant("margin_bottom"))};
}

void MarginContainer::_sort_children() {
    std::vector<Control*> kids;
    sortable_children(kids);
    const float l = static_cast<float>(get_theme_constant("margin_left"));
    const float t = static_cast<float>(get_theme_constant("margin_top"));
    const float r = static_cast<float>(get_theme_constant("margin_right"));
    const float b = static_cast<float>(get_theme_constant("margin_bottom"));
    // At a size of 200 by 100 with all margins 10, each child gets 180 by 80 at (10, 10).
    for (Control* c : kids) fit_child_in_rect(c, {l, t, size().x - l - r, size().y - t - b});
}

}  // namespace qv
