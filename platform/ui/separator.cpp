/*
 * Draws the style "separator" as a centred line along the control's length and reserves only the
 * thickness given by the constant "separation".
 */
#include "platform/ui/separator.h"

#include <algorithm>
#include <cmath>

namespace qv {

Separator::Separator(bool vertical, std::string name) : Control(std::move(name)), _vertical(vertical) {
    set_mouse_filter(MouseFilter::Ignore);
}

Vec2 Separator::_get_minimum_size() const {
    const float sep = static_cast<float>(get_theme_constant("separation"));
    return _vertical ? Vec2{sep, 0.0f} : Vec2{0.0f, sep};
}

void Separator::_draw(DrawList& list) {
    const auto s = get_theme_stylebox("separator");
    if (!s) return;
    const Vec2 m = s->get_minimum_size();
    const float thick = std::max(1.0f, _vertical ? m.x : m.y);
    const Vec2 sz = size();
    // The floor keeps the line's start on a whole pixel: a width of 4 and a thickness of 1 give
    // 1.5, so it starts at 1.
    const Rect2 r = _vertical ? Rect2(std::floor((sz.x - thick) * 0.5f), 0.0f, thick, sz.y)
                              : Rect2(0.0f, std::floor((sz.y - thick) * 0.5f), sz.x, thick);
    s->draw(list, r);
}

}  // namespace qv
