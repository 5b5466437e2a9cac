/*
 * Draws a track and a grabber over the inherited range and turns the wheel, track clicks and drags
 * into new values. grabber_rect() is the one source of the grabber's geometry: drawing, hit
 * testing and dragging read it, so they agree on where it is. _dragging and _drag_grab carry a
 * drag from the press on the grabber to the release of the left button.
 */
#include "platform/ui/scroll_bar.h"

#include <algorithm>
#include <cmath>

namespace qv {

ScrollBar::ScrollBar(bool vertical, std::string name) : Range(std::move(name)), _vertical(vertical) {
    // A step of 0 lets a drag rest between whole values.
    set_step(0.0);
}

Vec2 ScrollBar::_get_minimum_size() const {
    const auto bg = get_theme_stylebox("scroll");
    const auto grab = get_theme_stylebox("grabber");
    Vec2 m = bg ? bg->get_minimum_size() : Vec2{};
    if (grab) m = {std::max(m.x, grab->get_minimum_size().x), std::max(m.y, grab->get_minimum_size().y)};
    return m;
}

Rect2 ScrollBar::grabber_rect() const {
    const auto bg = get_theme_stylebox("scroll");
    const Rect2 area = bg ? bg->content_rect(local_rect()) : local_rect();
    const double span = max_value() - min_value();
    const float len = _vertical ? area.size.y : area.size.x;
    const float min_len = 12.0f;
    // The grabber's share of the track is the page's share of the range: a page of 25 in 0 to 100
    // on a track of 200 gives 50, and at ratio 0.5 it starts 0.5 * (200 - 50) = 75 along.
    float glen = span > 0.0 ? static_cast<float>(page() / span) * len : len;
    // The inner min keeps the lower bound from passing the upper one on a track shorter than 12,
    // as std::clamp requires.
    glen = std::clamp(glen, std::min(min_len, len), len);
    const float pos = static_cast<float>(as_ratio()) * (len - glen);
    // Across the bar the grabber takes the full thickness; along it the track's margins apply.
    return _vertical ? Rect2(0.0f, area.position.y + pos, size().x, glen)
                     : Rect2(area.position.x + pos, 0.0f, glen, size().y);
}

void ScrollBar::_draw(DrawList& list) {
    if (const auto bg = get_theme_stylebox(has_focus() ? "scroll_focus" : "scroll"))
        bg->draw(list, local_rect());
    const char* state = _dragging ? "grabber_pressed" : (is_hovered() ? "grabber_highlight" : "grabber");
    if (const auto g = get_theme_stylebox(state)) g->draw(list, grabber_rect());
}

void ScrollBar::_gui_input(const InputEvent& e) {
    const auto bg = get_theme_stylebox("scroll");
    const Rect2 area = bg ? bg->content_rect(local_rect()) : local_rect();
    if (e.kind == InputKind::MouseButton) {
        if (e.pressed && (e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown)) {
            const double amount = std::max(1.0, page() / 8.0) * e.factor;
            scroll(e.button == MouseButton::WheelUp ? -amount : amount);
            scrolling.emit();
            accept_event();
        } else if (e.button == MouseButton::Left) {
            if (e.pressed) {
                const Rect2 g = grabber_rect();
                const float p = _vertical ? e.position.y : e.position.x;
                const float g0 = _vertical ? g.position.y : g.position.x;
                const float g1 = _vertical ? g.end().y : g.end().x;
                if (p < g0)
                    scroll(-page());
                else if (p >= g1)
                    scroll(page());
                else {
                    _dragging = true;
                    // Keeping the grip point stops the grabber from jumping its start to the
                    // pointer on the first motion.
                    _drag_grab = p - g0;
                }
                scrolling.emit();
                queue_redraw();
            } else {
                _dragging = false;
                queue_redraw();
            }
            accept_event();
        }
    } else if (e.kind == InputKind::MouseMotion && _dragging) {
        const Rect2 g = grabber_rect();
        const float len = _vertical ? area.size.y : area.size.x;
        const float glen = _vertical ? g.size.y : g.size.x;
        const float p =
            (_vertical ? e.position.y - area.position.y : e.position.x - area.position.x) - _drag_grab;
        // The reverse of grabber_rect(): the grabber's start over its free travel. On a track of
        // 200 with a grabber of 50, a start of 100 gives 100 / 150, about 0.667. A grabber that
        // fills the track has no travel, so the test also prevents a division by zero.
        if (len > glen) set_as_ratio(p / (len - glen));
        scrolling.emit();
        accept_event();
    }
}

}  // namespace qv
