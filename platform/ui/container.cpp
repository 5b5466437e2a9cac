/*
 * Gathers requests for child placement into one sort and gives subclasses the helpers to carry it
 * out. A request sets a flag and goes to the Gui; sort_now clears the flag, runs the subclass's
 * _sort_children and then signals. Subclasses collect children with sortable_children and place
 * them with fit_child_in_rect.
 */
#include "platform/ui/container.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/gui.h"

namespace qv {

Container::Container(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Pass);
}

void Container::queue_sort() {
    if (_sort_queued) return;
    Gui* g = gui();
    if (!g) {
        // Built off the tree, a screen sorts once when it enters; in a tree without a Gui, now.
        if (!is_inside_tree()) {
            _sort_queued = true;
            return;
        }
        sort_now();
        return;
    }
    _sort_queued = true;
    g->queue_sort(this);
}

void Container::_enter_tree() {
    const bool pending = _sort_queued;
    // The flag left from building off the tree must be cleared first, or queue_sort would return
    // early and the Gui would never get the request.
    _sort_queued = false;
    Control::_enter_tree();
    if (pending) queue_sort();
}

void Container::sort_now() {
    // Cleared before placing, so a request raised during the sort is not swallowed.
    _sort_queued = false;
    _sort_children();
    sort_children.emit();
    queue_redraw();
}

void Container::sortable_children(std::vector<Control*>& out) const {
    out.clear();
    for (const auto& ch : children()) {
        auto* c = dynamic_cast<Control*>(ch.get());
        if (c && c->is_visible() && !c->is_queued_for_deletion()) out.push_back(c);
    }
}

Vec2 Container::children_minimum_size() const {
    Vec2 m;
    for (const auto& ch : children()) {
        auto* c = dynamic_cast<Control*>(ch.get());
        if (!c || !c->is_visible() || c->is_queued_for_deletion()) continue;
        const Vec2 cm = c->get_combined_minimum_size();
        m = {std::max(m.x, cm.x), std::max(m.y, cm.y)};
    }
    return m;
}

void Container::fit_child_in_rect(Control* child, const Rect2& rect) {
    if (!child) return;
    const Vec2 min = child->get_combined_minimum_size();
    Rect2 r = rect;
    auto axis = [](int flags, float& pos, float& size, float m) {
        // Fill wins over any shrink flag. For a minimum of 30 in 100, centre moves the child by
        // 35, end by 70, and neither flag leaves it at the start.
        if (flags & SIZE_FILL) return;
        const float extra = size - m;
        if (flags & SIZE_SHRINK_CENTER)
            pos += std::floor(extra * 0.5f);
        else if (flags & SIZE_SHRINK_END)
            pos += extra;
        size = m;
    };
    axis(child->h_size_flags(), r.position.x, r.size.x, min.x);
    axis(child->v_size_flags(), r.position.y, r.size.y, min.y);
    child->set_rect(r);
    child->set_rotation(0.0f);
    child->set_scale({1.0f, 1.0f});
}

}  // namespace qv
