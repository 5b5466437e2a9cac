#pragma once
// A key press or release as the platform delivers it, the same code for the key and its place.
#include <cstdint>

#include "platform/input/input_event.h"

namespace qv::test {

inline InputEvent key_event(int32_t code, bool pressed = true, bool echo = false) {
    InputEvent e;
    e.kind = InputKind::Key;
    e.keycode = code;
    e.physical_keycode = code;
    e.pressed = pressed;
    e.echo = echo;
    return e;
}

}  // namespace qv::test
