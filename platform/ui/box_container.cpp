/*
 * Lays children out in a row or column. The minimum size adds the children up along the main axis
 * and takes the largest across it; sorting then places each child in turn, filling the cross axis.
 * Both passes use the same child list and "separation" constant, so a box given its minimum size
 * fits its children exactly.
 */
#include "platform/ui/box_container.h"

#include <algorithm>
#include <cmath>

namespace qv {

BoxContainer::BoxContainer(bool vertical, std::string name)
    : Container(std::move(name)), _vertical(vertical) {}

// The concrete name goes in before the shared one, so rows and columns can be told apart in the
// chain.
void BoxContainer::theme_type_chain(std::vector<std::string_view>& out) const {
    out.push_back(class_name());
    out.push_back("BoxContainer");
}

void BoxContainer::set_alignment(BoxAlignment a) {
    _alignment = a;
    queue_sort();
}

Vec2 BoxContainer::_get_minimum_size() const {
    // Not shared: measuring a child box measures its children through this same function.
    std::vector<Control*> kids;
    sortable_children(kids);
    const float sep = static_cast<float>(get_theme_constant("separation"));
    Vec2 m;
    for (Control* c : kids) {
        const Vec2 cm = c->get_combined_minimum_size();
        if (_vertical) {
            m.y += cm.y;
            m.x = std::max(m.x, cm.x);
        } else {
            m.x += cm.x;
            m.y = std::max(m.y, cm.y);
        }
    }
    // Gaps lie only between children: widths 10, 20 and 30 with separation 4 need 60 + 8 = 68. A
    // negative separation can push the sum below zero, hence the clamp that follows.
    if (kids.size() > 1) (_vertical ? m.y : m.x) += sep * static_cast<float>(kids.size() - 1);
    return {std::max(0.0f, m.x), std::max(0.0f, m.y)};
}

// Measures all children first, then settles the sizes of the expanding ones, and only then places
// them, since one child's share depends on the minimums of the others.
void BoxContainer::_sort_children() {
    std::vector<Control*> kids;
    sortable_children(kids);
    if (kids.empty()) return;
    const float sep = static_cast<float>(get_theme_constant("separation"));
    const Vec2 sz = size();
    const float main = _vertical ? sz.y : sz.x;
    const float cross = _vertical ? sz.x : sz.y;

    struct Item {
        float min;
        float final_size;
        bool stretch;
        float ratio;
    };
    std::vector<Item> items;
    float stretch_min = 0.0f, stretch_avail = 0.0f, ratio_total = 0.0f;
    bool any_expand = false;
    for (Control* c : kids) {
        const Vec2 cm = c->get_combined_minimum_size();
        const float m = _vertical ? cm.y : cm.x;
        const bool expand = ((_vertical ? c->v_size_flags() : c->h_size_flags()) & SIZE_EXPAND) != 0;
        items.push_back({m, m, expand, c->stretch_ratio()});
        stretch_min += m;
        if (expand) {
            stretch_avail += m;
            ratio_total += c->stretch_ratio();
            any_expand = true;
        }
    }
    const float stretch_max = main - sep * static_cast<float>(kids.size() - 1);
    // Zero when the children do not fit: they keep their minimums and run past the end of the box.
    const float diff = std::max(0.0f, stretch_max - stretch_min);
    // Expanding children share their own minimums plus the spare room, so ratios apply to whole
    // sizes, not just to the extra.
    stretch_avail += diff;
    // Hand out the room by ratio; a child whose share is below its minimum keeps its minimum and
    // leaves the sharing, and the rest is shared again.
    bool settled = false;
    // Each restart removes one child from the sharing, so the loop ends. If the ratios sum to zero
    // it is skipped, and expanding children keep their minimums.
    while (!settled && ratio_total > 0.0f) {
        settled = true;
        for (Item& it : items) {
            if (!it.stretch) continue;
            const float share = stretch_avail * it.ratio / ratio_total;
            // With 200 to share at equal ratios and minimums of 150 and 20, the first share of 100
            // is too small, so that child keeps 150 and the other gets the remaining 50.
            if (share < it.min) {
                it.stretch = false;
                stretch_avail -= it.min;
                ratio_total -= it.ratio;
                settled = false;
                break;
            }
            it.final_size = share;
        }
    }
    float ofs = 0.0f;
    if (!any_expand) {
        if (_alignment == BoxAlignment::Center)
            ofs = std::floor(diff * 0.5f);
        else if (_alignment == BoxAlignment::End)
            ofs = diff;
    }
    float error = 0.0f;
    for (size_t i = 0; i < kids.size(); ++i) {
        float s = items[i].min;
        if (items[i].stretch) {
            // Sizes are whole pixels and the lost fraction carries to the next expanding child:
            // two shares of 50.5 become 50 and 51, leaving no gap at the end.
            const float exact = items[i].final_size + error;
            s = std::floor(exact);
            error = exact - s;
        }
        const Rect2 r = _vertical ? Rect2(0.0f, ofs, cross, s) : Rect2(ofs, 0.0f, s, cross);
        fit_child_in_rect(kids[i], r);
        ofs += s + sep;
    }
}

}  // namespace qv
