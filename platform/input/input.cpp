/*
 * Folds the stream of input events into sets of held keys and touches, a button bit mask and the
 * last mouse position, which the queries then read. Events must be fed in order, since a release
 * only undoes an earlier press.
 */
#include "platform/input/input.h"

namespace qv {

bool Input::is_physical_key_pressed(int32_t code) const {
    return _physical.count(code) > 0;
}
bool Input::is_key_pressed(int32_t code) const {
    return _logical.count(code) > 0;
}
bool Input::is_mouse_button_pressed(MouseButton b) const {
    // The bit is the enum value itself, so Left (1) is mask 2. This differs from
    // InputEvent::button_mask, where the left button is bit 0.
    return (_buttons & (1u << static_cast<unsigned>(b))) != 0;
}

void Input::update(const InputEvent& e) {
    switch (e.kind) {
        case InputKind::Key:
            if (e.pressed) {
                // Code 0 means no known key and is not stored. Repeated presses change nothing in
                // a set.
                if (e.physical_keycode) _physical.insert(e.physical_keycode);
                if (e.keycode) _logical.insert(e.keycode);
            } else {
                _physical.erase(e.physical_keycode);
                _logical.erase(e.keycode);
            }
            break;
        case InputKind::MouseButton:
            _mouse = e.position;
            // Wheel steps are momentary and never count as held, but they still update the
            // position.
            if (e.button == MouseButton::WheelUp || e.button == MouseButton::WheelDown) break;
            if (e.pressed)
                _buttons |= 1u << static_cast<unsigned>(e.button);
            else
                _buttons &= ~(1u << static_cast<unsigned>(e.button));
            break;
        case InputKind::MouseMotion:
            _mouse = e.position;
            break;
        case InputKind::ScreenTouch:
            if (e.pressed)
                _touches.insert(e.index);
            else
                _touches.erase(e.index);
            break;
        default:
            break;
    }
}

// Mouse position and accelerometer values are kept. A release that arrives later finds nothing to
// erase and does no harm.
void Input::release_all() {
    _physical.clear();
    _logical.clear();
    _touches.clear();
    _buttons = 0;
}

}  // namespace qv
