/*
 * Turns pointer positions, wheel steps and keys into the value of a Range, and draws the track,
 * the fill and the grabber from that value. Positions pass through the ratio in both directions:
 * set_from_x makes a ratio from a local x, grabber_center_x makes an x from the ratio, and both
 * keep half a grabber free at each end. A left press opens a drag, motion feeds it and the release
 * closes it, with _dragging and _drag_changed carrying the state between events.
 */
#include "platform/ui/h_slider.h"

#include <algorithm>
#include <cmath>

#include "platform/input/key.h"

namespace qv {

HSlider::HSlider(std::string name) : Range(std::move(name)) {
    set_focus_mode(FocusMode::All);
    set_v_size_flags(SIZE_SHRINK_CENTER);
}

void HSlider::theme_type_chain(std::vector<std::string_view>& out) const {
    out.push_back("HSlider");
    out.push_back("Slider");
}

Vec2 HSlider::grabber_size() const {
    const auto icon = get_theme_icon("grabber");
    return icon ? icon->size() : Vec2{16.0f, 16.0f};
}

Vec2 HSlider::_get_minimum_size() const {
    const auto track = get_theme_stylebox("slider");
    const Vec2 g = grabber_size();
    const float track_h = track ? track->get_minimum_size().y : 0.0f;
    return {g.x, std::max(g.y, track_h)};
}

float HSlider::grabber_center_x() const {
    const float gw = grabber_size().x;
    // At a width of 216 with a grabber 16 wide, a ratio of 0.25 gives 8 + 0.25 * 200 = 58. A
    // control narrower than its grabber has no travel, so the centre stays at half the grabber's
    // width.
    return gw * 0.5f + static_cast<float>(as_ratio()) * std::max(0.0f, size().x - gw);
}

void HSlider::set_from_x(float x) {
    const float gw = grabber_size().x;
    // The floor of 1 keeps the division from hitting zero when the control is no wider than the
    // grabber.
    const float usable = std::max(1.0f, size().x - gw);
    set_as_ratio((x - gw * 0.5f) / usable);
}

void HSlider::_draw(DrawList& list) {
    const Vec2 sz = size();
    const auto track = get_theme_stylebox("slider");
    const bool highlight = is_hovered() || _dragging;
    const auto fill = get_theme_stylebox(highlight ? "grabber_area_highlight" : "grabber_area");
    const float track_h = track ? track->get_minimum_size().y : 4.0f;
    const Rect2 track_rect(0.0f, std::floor((sz.y - track_h) * 0.5f), sz.x, track_h);
    if (track) track->draw(list, track_rect);
    const float gx = grabber_center_x();
    if (fill) fill->draw(list, Rect2(track_rect.position, {gx, track_rect.size.y}));
    std::shared_ptr<Texture> icon;
    if (highlight) icon = get_theme_icon("grabber_highlight");
    if (!icon) icon = get_theme_icon("grabber");
    const float gy = sz.y * 0.5f + static_cast<float>(get_theme_constant("grabber_offset"));
    if (icon) {
        const Vec2 is = icon->size();
        list.draw_texture_rect(icon, {{std::round(gx - is.x * 0.5f), std::round(gy - is.y * 0.5f)}, is});
    } else {
        list.draw_circle({gx, gy}, highlight ? 9.0f : 8.0f, Color(0.9f, 0.9f, 0.9f));
    }
}

void HSlider::_gui_input(const InputEvent& e) {
    if (e.kind == InputKind::MouseButton) {
        if (e.button == MouseButton::Left) {
            if (e.pressed) {
                _dragging = true;
                // _value_changed_hook raises this flag only while _dragging is set, so both are
                // written before set_from_x; a click that moves the value then counts as a change.
                _drag_changed = false;
                drag_started.emit();
                set_from_x(e.position.x);
            } else if (_dragging) {
                _dragging = false;
                queue_redraw();
                drag_ended.emit(_drag_changed);
            }
            accept_event();
        } else if (e.pressed && (e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown)) {
            // Without a step, one notch moves a sixteenth of the span: 6.25 for a range of 0 to
            // 100.
            const double s = step() > 0.0 ? step() : (max_value() - min_value()) / 16.0;
            set_value(value() + (e.button == MouseButton::WheelUp ? s : -s));
            accept_event();
        }
    } else if (e.kind == InputKind::MouseMotion && _dragging) {
        set_from_x(e.position.x);
        accept_event();
    } else if (e.kind == InputKind::Key && e.pressed && has_focus()) {
        const double s = step() > 0.0 ? step() : (max_value() - min_value()) / 16.0;
        if (e.keycode == Key::LEFT)
            set_value(value() - s);
        else if (e.keycode == Key::RIGHT)
            set_value(value() + s);
        else if (e.keycode == Key::HOME)
            set_value(min_value());
        else if (e.keycode == Key::END)
            set_value(max_value());
        else
            return;
        // Any other key has returned unaccepted by now.
        accept_event();
    }
}

}  // namespace qv
