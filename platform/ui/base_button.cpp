/*
 * Turns mouse and key input into press, release and toggle events. Input reaches on_press() and
 * on_release(), which track the hold and call activate() on whichever of the two the action mode
 * selects. The hold (`_pressing`, `_press_inside`) is separate from the toggle state (`_pressed`),
 * and the draw mode is worked out from both.
 */
#include "platform/ui/base_button.h"

#include "platform/input/key.h"

namespace qv {

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::All);
}

// Disabling in the middle of a press drops the hold without emitting button_up or activating.
void BaseButton::set_disabled(bool on) {
    if (on == _disabled) return;
    _disabled = on;
    if (on) {
        _pressing = false;
        _press_inside = false;
    }
    queue_redraw();
}

void BaseButton::set_toggle_mode(bool on) {
    _toggle_mode = on;
    if (!on) _pressed = false;
    queue_redraw();
}

// The state is stored before the hook and the signal run, so listeners read the new value, and a
// listener that sets the same value again returns at once.
void BaseButton::set_pressed(bool on) {
    if (!_toggle_mode || on == _pressed) return;
    _pressed = on;
    queue_redraw();
    _toggled_hook(on);
    toggled.emit(on);
}

void BaseButton::set_pressed_no_signal(bool on) {
    if (!_toggle_mode) return;
    _pressed = on;
    queue_redraw();
}

DrawMode BaseButton::get_draw_mode() const {
    if (_disabled) return DrawMode::Disabled;
    // A held button looks released while the pointer is dragged off it, although is_pressed()
    // stays true outside toggle mode.
    const bool down = (_pressing && _press_inside) || (_toggle_mode && _pressed);
    if (down) return is_hovered() ? DrawMode::HoverPressed : DrawMode::Pressed;
    return is_hovered() ? DrawMode::Hover : DrawMode::Normal;
}

void BaseButton::activate() {
    if (_toggle_mode) {
        _pressed = !_pressed;
        _toggled_hook(_pressed);
        toggled.emit(_pressed);
    }
    _pressed_hook();
    pressed.emit();
}

void BaseButton::on_press() {
    // A button_down listener may destroy the button, so the weak reference is tested before any
    // member is read again.
    WeakRef<BaseButton> self(this);
    _pressing = true;
    _press_inside = true;
    queue_redraw();
    button_down.emit();
    if (self.valid() && _action == ActionMode::Press) activate();
}

void BaseButton::on_release(bool inside) {
    WeakRef<BaseButton> self(this);
    // The hold is cleared before any signal, so listeners see the button released. A release
    // without a hold, as after disabling, emits nothing; one outside emits button_up but does not
    // activate.
    const bool was = _pressing;
    _pressing = false;
    _press_inside = false;
    queue_redraw();
    if (!was) return;
    if (_action == ActionMode::Release && inside) activate();
    if (self.valid()) button_up.emit();
}

void BaseButton::_gui_input(const InputEvent& e) {
    if (_disabled) return;
    if (e.kind == InputKind::MouseButton && e.button == MouseButton::Left) {
        if (e.pressed)
            on_press();
        else
            on_release(has_point(e.position));
        accept_event();
    } else if (e.kind == InputKind::MouseMotion && _pressing) {
        const bool inside = has_point(e.position);
        // Redraws only when the pointer crosses the edge, not on each motion event.
        if (inside != _press_inside) {
            _press_inside = inside;
            queue_redraw();
        }
    } else if (e.kind == InputKind::Key &&
               (e.keycode == Key::ENTER || e.keycode == Key::KP_ENTER || e.keycode == Key::SPACE) &&
               has_focus()) {
        // Key repeats are accepted but do not press again. A key has no position, so its release
        // counts as inside.
        if (e.pressed && !e.echo)
            on_press();
        else if (!e.pressed)
            on_release(true);
        accept_event();
    }
}

}  // namespace qv
