/*
 * Works out the margins round a style's content: get_margin() picks between a set value and the
 * style's own, and the minimum size and content rect derive from it.
 */
#include "platform/ui/style_box.h"

namespace qv {

void StyleBox::set_content_margin_all(float value) {
    for (float& m : _content_margin) m = value;
}

float StyleBox::get_margin(Side side) const {
    return _content_margin[side] >= 0.0f ? _content_margin[side] : _style_margin(side);
}

Vec2 StyleBox::get_minimum_size() const {
    return {get_margin(SIDE_LEFT) + get_margin(SIDE_RIGHT), get_margin(SIDE_TOP) + get_margin(SIDE_BOTTOM)};
}

Rect2 StyleBox::content_rect(const Rect2& rect) const {
    const Vec2 off = get_offset();
    // A rect of 100 by 40 with margins of 4 becomes 92 by 32, moved by (4, 4).
    return {rect.position + off, rect.size - get_minimum_size()};
}

}  // namespace qv
