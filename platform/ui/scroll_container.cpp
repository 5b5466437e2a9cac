/*
 * Shows one content child through a clipped view, offset by the values of two scroll bars.
 * _sort_children() decides which bars show, places them and sets their ranges. The wheel, a drag
 * or a setter then changes a bar's value, and its value_changed signal runs place_content() to
 * move the content. The bars hold the scroll position, so no second copy has to be kept in step. A
 * hidden bar keeps its range, which is why an axis set to ShowNever still scrolls. A drag is armed
 * by the press and becomes active past the dead zone.
 */
#include "platform/ui/scroll_container.h"

#include <algorithm>
#include <cmath>

namespace qv {

ScrollContainer::ScrollContainer(std::string name) : Container(std::move(name)) {
    set_clip_contents(true);
    set_mouse_filter(MouseFilter::Stop);
    _h_bar = make_child<ScrollBar>(false, "_h_scroll");
    _v_bar = make_child<ScrollBar>(true, "_v_scroll");
    _h_bar->value_changed.connect(this, [this](double) { place_content(); });
    _v_bar->value_changed.connect(this, [this](double) { place_content(); });
}

void ScrollContainer::_children_changed() {
    // The bars stay the last children so they draw over the content.
    if (!_reordering && _h_bar && _v_bar) {
        // The flag keeps a nested call during the moves from starting them again. Moving the
        // horizontal bar first and the vertical one second leaves them in the tested order.
        _reordering = true;
        if (child(-1) != _v_bar || child(-2) != _h_bar) {
            move_child(_h_bar, -1);
            move_child(_v_bar, -1);
        }
        _reordering = false;
    }
    Container::_children_changed();
}

// Hidden controls are passed over, so hiding the first child makes the next visible one the
// content.
Control* ScrollContainer::content() const {
    for (const auto& ch : children()) {
        auto* c = dynamic_cast<Control*>(ch.get());
        if (c && c != _h_bar && c != _v_bar && c->is_visible()) return c;
    }
    return nullptr;
}

void ScrollContainer::set_horizontal_scroll_mode(ScrollMode m) {
    _h_mode = m;
    update_minimum_size();
    queue_sort();
}

void ScrollContainer::set_vertical_scroll_mode(ScrollMode m) {
    _v_mode = m;
    update_minimum_size();
    queue_sort();
}

void ScrollContainer::set_scroll_horizontal(int px) {
    _h_bar->set_value(px);
}
void ScrollContainer::set_scroll_vertical(int px) {
    _v_bar->set_value(px);
}
int ScrollContainer::scroll_horizontal() const {
    // The bars have step 0, so their values can be fractional: 10.6 is reported as 11, and
    // place_content() uses this rounded figure.
    return static_cast<int>(std::lround(_h_bar->value()));
}
int ScrollContainer::scroll_vertical() const {
    return static_cast<int>(std::lround(_v_bar->value()));
}

Vec2 ScrollContainer::_get_minimum_size() const {
    Vec2 m;
    if (!_h_bar || !_v_bar) return m;
    if (const Control* c = content()) {
        const Vec2 cm = c->get_combined_minimum_size();
        // An axis that cannot scroll has to fit the whole content; a scrolling axis asks for no
        // room on the content's behalf.
        if (_h_mode == ScrollMode::Disabled) m.x = cm.x;
        if (_v_mode == ScrollMode::Disabled) m.y = cm.y;
    }
    if (_h_mode == ScrollMode::ShowAlways) m.y += _h_bar->get_combined_minimum_size().y;
    if (_v_mode == ScrollMode::ShowAlways) m.x += _v_bar->get_combined_minimum_size().x;
    const auto s = get_theme_stylebox("panel");
    return s ? m + s->get_minimum_size() : m;
}

void ScrollContainer::_sort_children() {
    if (!_h_bar || !_v_bar) return;  // still being built
    const auto s = get_theme_stylebox("panel");
    const Rect2 inner = s ? s->content_rect(local_rect()) : local_rect();
    Control* c = content();
    const Vec2 cm = c ? c->get_combined_minimum_size() : Vec2{};
    const float hb = _h_bar->get_combined_minimum_size().y, vb = _v_bar->get_combined_minimum_size().x;
    bool show_h = _h_mode == ScrollMode::ShowAlways || (_h_mode == ScrollMode::Auto && cm.x > inner.size.x);
    bool show_v = _v_mode == ScrollMode::ShowAlways || (_v_mode == ScrollMode::Auto && cm.y > inner.size.y);
    // A bar takes room from the other axis, which may call for the other bar too.
    if (show_h && _v_mode == ScrollMode::Auto && cm.y > inner.size.y - hb) show_v = true;
    // With an inner area of 100 by 100, content of 95 by 120 and bars 8 thick, the vertical bar
    // shows at once and leaves a width of 92, less than 95, so the horizontal bar shows too. No
    // further test is needed, as this one adds a bar only when the other already shows.
    if (show_v && _h_mode == ScrollMode::Auto && cm.x > inner.size.x - vb) show_h = true;
    Vec2 view = inner.size - Vec2{show_v ? vb : 0.0f, show_h ? hb : 0.0f};
    view = {std::max(0.0f, view.x), std::max(0.0f, view.y)};

    _h_bar->set_visible(show_h);
    _v_bar->set_visible(show_v);
    _h_bar->set_rect({{inner.position.x, inner.end().y - hb}, {view.x, hb}});
    _v_bar->set_rect({{inner.end().x - vb, inner.position.y}, {vb, view.y}});

    Vec2 csize = cm;
    if (c) {
        if ((c->h_size_flags() & SIZE_EXPAND) || _h_mode == ScrollMode::Disabled)
            csize.x = std::max(view.x, cm.x);
        if ((c->v_size_flags() & SIZE_EXPAND) || _v_mode == ScrollMode::Disabled)
            csize.y = std::max(view.y, cm.y);
    }
    const bool h_on = _h_mode != ScrollMode::Disabled, v_on = _v_mode != ScrollMode::Disabled;
    // The maximum goes before the page because set_page clamps the page to max - min. A disabled
    // axis gets 0 for both, which forces its value to 0.
    _h_bar->set_max(h_on ? csize.x : 0.0);
    _h_bar->set_page(h_on ? std::min<double>(view.x, csize.x) : 0.0);
    _v_bar->set_max(v_on ? csize.y : 0.0);
    _v_bar->set_page(v_on ? std::min<double>(view.y, csize.y) : 0.0);
    // set_max and set_page can move the value without emitting value_changed, so the content is
    // placed explicitly.
    place_content();
}

void ScrollContainer::place_content() {
    Control* c = _h_bar && _v_bar ? content() : nullptr;
    if (!c) return;
    const auto s = get_theme_stylebox("panel");
    const Rect2 inner = s ? s->content_rect(local_rect()) : local_rect();
    const Vec2 cm = c->get_combined_minimum_size();
    const float view_w = _v_bar->is_visible() ? inner.size.x - _v_bar->size().x : inner.size.x;
    const float view_h = _h_bar->is_visible() ? inner.size.y - _h_bar->size().y : inner.size.y;
    // A scroll runs this method alone, so the content size is worked out again here; the rule has
    // to match the one in _sort_children().
    Vec2 csize = cm;
    if ((c->h_size_flags() & SIZE_EXPAND) || _h_mode == ScrollMode::Disabled)
        csize.x = std::max(view_w, cm.x);
    if ((c->v_size_flags() & SIZE_EXPAND) || _v_mode == ScrollMode::Disabled)
        csize.y = std::max(view_h, cm.y);
    const Vec2 scroll{static_cast<float>(scroll_horizontal()), static_cast<float>(scroll_vertical())};
    // Scrolling forward moves the content back: with the inner rect at y 4, a scroll of 30 puts
    // the content at y -26.
    fit_child_in_rect(c, {inner.position - scroll, csize});
}

void ScrollContainer::_draw(DrawList& list) {
    if (const auto s = get_theme_stylebox("panel")) s->draw(list, local_rect());
}

bool ScrollContainer::take_drag(Vec2 at, Vec2 travel) {
    if (_deadzone <= 0 || _drag_active) return false;
    auto scrolls = [](ScrollMode mode, const ScrollBar* bar) {
        return mode != ScrollMode::Disabled && bar->max_value() - bar->min_value() > bar->page();
    };
    // Travel counts only on axes that can scroll: with a dead zone of 10 and only the vertical
    // axis scrolling, a travel of (30, 6) counts as 6 and starts nothing.
    const float along = std::max(scrolls(_h_mode, _h_bar) ? std::fabs(travel.x) : 0.0f,
                                 scrolls(_v_mode, _v_bar) ? std::fabs(travel.y) : 0.0f);
    if (along <= static_cast<float>(_deadzone)) return false;
    // Armed is set as well because the motion branch of _gui_input requires it; the next motion
    // handled there scrolls at once.
    _drag_armed = _drag_active = true;
    _drag_from = at;
    _drag_accum = {};
    scroll_started.emit();
    return true;
}

void ScrollContainer::_gui_input(const InputEvent& e) {
    if (e.kind == InputKind::MouseButton) {
        const bool up = e.button == MouseButton::WheelUp, down = e.button == MouseButton::WheelDown;
        if ((up || down) && e.pressed) {
            // The wheel scrolls vertically, or horizontally when only that axis scrolls (or with shift).
            ScrollBar* bar =
                (_v_mode != ScrollMode::Disabled && _v_bar->max_value() > _v_bar->page() && !e.shift)
                    ? _v_bar
                    : _h_bar;
            const double before = bar->value();
            const double amount = std::max(1.0, bar->page() / 8.0) * e.factor;
            bar->scroll(up ? -amount : amount);
            // At the end of the range the value does not move and the event is left unaccepted.
            if (bar->value() != before) accept_event();
            return;
        }
        if (e.button == MouseButton::Left) {
            if (e.pressed) {
                _drag_armed = true;
                _drag_active = false;
                _drag_from = e.position;
                _drag_accum = {};
            } else {
                if (_drag_active) scroll_ended.emit();
                _drag_armed = _drag_active = false;
            }
        }
    } else if (e.kind == InputKind::MouseMotion && _drag_armed && (e.button_mask & 1u)) {
        _drag_accum = e.position - _drag_from;
        // This event only starts the drag, so the travel spent on crossing the dead zone is not
        // scrolled.
        if (!_drag_active && _drag_accum.length() > static_cast<float>(_deadzone)) {
            _drag_active = true;
            _drag_from = e.position;
            _drag_accum = {};
            scroll_started.emit();
            return;
        }
        if (_drag_active) {
            // The content follows the pointer: a motion of +5 lowers the scroll value by 5.
            if (_h_mode != ScrollMode::Disabled) _h_bar->scroll(-e.relative.x);
            if (_v_mode != ScrollMode::Disabled) _v_bar->scroll(-e.relative.y);
            accept_event();
        }
    }
}

}  // namespace qv
