#pragma once
// One input event. A fixed-shape value (no allocation): the fields that matter depend on `kind`.
#include <cstdint>

#include "platform/core/vec2.h"

namespace qv {

enum class InputKind : uint8_t {
    Key,          // keycode / physical_keycode, pressed, echo
    MouseButton,  // button, pressed, position, double_click; wheel buttons carry `factor`
    MouseMotion,  // position, relative, button_mask
    ScreenTouch,  // index, pressed, position
    ScreenDrag,   // index, position, relative, velocity
    Action,       // a system request: `action`
};

enum class MouseButton : uint8_t { None = 0, Left = 1, Right = 2, Middle = 3, WheelUp = 4, WheelDown = 5 };

enum class InputAction : uint8_t { None, Back };

struct InputEvent {
    InputKind kind = InputKind::Key;
    int64_t time_usec = 0;  // on the monotonic clock of ticks_usec(), shared with the audio clock
    bool handled = false;   // set by a receiver: later passes do not see the event

    // Key
    int32_t keycode = 0;           // logical key (layout-dependent)
    int32_t physical_keycode = 0;  // position on the keyboard (layout-independent)
    uint32_t unicode = 0;
    bool pressed = false;
    bool echo = false;
    bool shift = false, ctrl = false, alt = false, meta = false;

    // Pointer
    MouseButton button = MouseButton::None;
    uint32_t button_mask = 0;
    bool double_click = false;
    float factor = 1.0f;
    Vec2 position;
    Vec2 relative;
    Vec2 velocity;
    int32_t index = 0;  // touch finger

    // Action
    InputAction action = InputAction::None;

    [[nodiscard]] bool is_pointer() const { return kind != InputKind::Key && kind != InputKind::Action; }
    [[nodiscard]] bool is_press() const {
        return (kind == InputKind::Key || kind == InputKind::MouseButton || kind == InputKind::ScreenTouch) &&
               pressed && !echo;
    }
};

}  // namespace qv
