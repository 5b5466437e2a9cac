/*
 * Stacks the visible children on one shared centre point, each at exactly its combined minimum
 * size.
 */
#include "platform/ui/center_container.h"

#include <algorithm>
#include <cmath>

namespace qv {

Vec2 CenterContainer::_get_minimum_size() const {
    if (_top_left) return {};
    const Vec2 m = children_minimum_size();
    return m;
}

void CenterContainer::_sort_children() {
    std::vector<Control*> kids;
    sortable_children(kids);
    for (Control* c : kids) {
        const Vec2 m = c->get_combined_minimum_size();
        const Vec2 pos = _top_left ? (m * -0.5f) : (size() - m) * 0.5f;
        // Flooring avoids fractional positions: a 31-wide child in a width of 100 lands at 34, not
        // 34.5.
        fit_child_in_rect(c, {{std::floor(pos.x), std::floor(pos.y)}, m});
    }
}

}  // namespace qv
