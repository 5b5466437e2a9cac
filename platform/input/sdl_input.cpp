/*
 * Turns SDL events into the program's own input events, with mapped key codes, positions in design
 * units and times on the ticks_usec() clock. translate is the entry point: it fills the shared
 * fields, then branches on the event type and returns how many events it wrote, 0 for those it
 * drops. State carries over between calls: the button mask, the last mouse position for wheel
 * steps, and a slot per finger with its last event time. Events therefore have to be passed in the
 * order they happened.
 */
#include "platform/input/sdl_input.h"

#include <SDL.h>

#include "platform/core/ticks.h"
#include "platform/input/key.h"

namespace qv {

int64_t SdlInput::event_time_usec(uint32_t stamp, uint32_t now_ms, int64_t now_usec) {
    // Unsigned difference: SDL's counter may wrap; a stamp "in the future" counts as now.
    const uint32_t age = now_ms - stamp;
    // A stamp 5 ms ahead of now_ms wraps to an age of 4294967291, far over the limit, and gives
    // now. Across a counter wrap the age is still right: stamp 4294967290 and now 5 give 11 ms.
    if (age > 60000u) return now_usec;
    return now_usec - static_cast<int64_t>(age) * 1000;
}

int32_t SdlInput::key_from_sdl_keycode(int32_t k) {
    // SDL names letter keys by their lower-case character, while the Key codes use upper case: 'a'
    // becomes 'A'.
    if (k >= 'a' && k <= 'z') return k - 'a' + 'A';
    if ((k >= '0' && k <= '9') || k == ' ') return k;
    switch (k) {
        case SDLK_ESCAPE:
            return Key::ESCAPE;
        case SDLK_TAB:
            return Key::TAB;
        case SDLK_BACKSPACE:
            return Key::BACKSPACE;
        case SDLK_RETURN:
            return Key::ENTER;
        case SDLK_KP_ENTER:
            return Key::KP_ENTER;
        case SDLK_INSERT:
            return Key::INSERT;
        case SDLK_DELETE:
            return Key::DELETE;
        case SDLK_PAUSE:
            return Key::PAUSE;
        case SDLK_HOME:
            return Key::HOME;
        case SDLK_END:
            return Key::END;
        case SDLK_LEFT:
            return Key::LEFT;
        case SDLK_UP:
            return Key::UP;
        case SDLK_RIGHT:
            return Key::RIGHT;
        case SDLK_DOWN:
            return Key::DOWN;
        case SDLK_PAGEUP:
            return Key::PAGE_UP;
        case SDLK_PAGEDOWN:
            return Key::PAGE_DOWN;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return Key::SHIFT;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return Key::CTRL;
        case SDLK_LALT:
        case SDLK_RALT:
            return Key::ALT;
        case SDLK_LGUI:
        case SDLK_RGUI:
            return Key::META;
        case SDLK_AC_BACK:
            return Key::BACK;
        default:
            break;
    }
    // Relies on both sets of function keys being consecutive: F5 is Key::F1 + 4.
    if (k >= SDLK_F1 && k <= SDLK_F12) return Key::F1 + (k - SDLK_F1);
    // Has to follow the switch: Tab, Escape, Backspace, Return and Delete are also below 128 in
    // SDL and would otherwise come back raw instead of as their Key codes.
    if (k > 0 && k < 128) return k;  // other printable ASCII as itself
    return Key::NONE;
}

int32_t SdlInput::key_from_sdl_scancode(int32_t s) {
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) return 'A' + (s - SDL_SCANCODE_A);
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) return '1' + (s - SDL_SCANCODE_1);
    // SDL numbers the 0 key after 9, so it cannot be part of the range above.
    if (s == SDL_SCANCODE_0) return '0';
    // SDL's keycodes for these keys are plain characters, which SDL_SCANCODE_TO_KEYCODE does not
    // produce, so they need cases of their own before the fallback at the end.
    switch (s) {
        case SDL_SCANCODE_SPACE:
            return Key::SPACE;
        case SDL_SCANCODE_ESCAPE:
            return Key::ESCAPE;
        case SDL_SCANCODE_RETURN:
            return Key::ENTER;
        case SDL_SCANCODE_TAB:
            return Key::TAB;
        case SDL_SCANCODE_BACKSPACE:
            return Key::BACKSPACE;
        case SDL_SCANCODE_DELETE:
            return Key::DELETE;
        default:
            break;
    }
    // The remaining keys (arrows, function keys, modifiers) are position-named already.
    return key_from_sdl_keycode(SDL_SCANCODE_TO_KEYCODE(s));
}

// Maps SDL's finger id to a small stable index. Known fingers are looked for first, so a repeated
// touch-down keeps its slot; a new one takes the lowest free slot. With slots 0 and 1 in use,
// lifting 0 lets the next finger become 0. Gives -1 when all slots are taken or the finger is
// unknown and create is false.
int SdlInput::touch_index(int64_t finger, bool create) {
    for (int i = 0; i < MAX_TOUCHES; ++i)
        if (_used[i] && _fingers[i] == finger) return i;
    if (!create) return -1;
    for (int i = 0; i < MAX_TOUCHES; ++i)
        if (!_used[i]) {
            _used[i] = true;
            _fingers[i] = finger;
            return i;
        }
    return -1;
}

int SdlInput::translate(const SDL_Event& ev, InputEvent (&out)[MAX_EVENTS_PER_SDL_EVENT], int64_t time_usec) {
    InputEvent e;
    // A negative time_usec means the caller has no stamp of its own, so the time is worked out
    // from SDL's millisecond stamp.
    e.time_usec =
        time_usec >= 0 ? time_usec : event_time_usec(ev.common.timestamp, SDL_GetTicks(), ticks_usec());
    // This is SDL's modifier state at the time of this call, not one stored in the event.
    const SDL_Keymod mods = SDL_GetModState();
    e.shift = (mods & KMOD_SHIFT) != 0;
    e.ctrl = (mods & KMOD_CTRL) != 0;
    e.alt = (mods & KMOD_ALT) != 0;
    e.meta = (mods & KMOD_GUI) != 0;
    auto to_design = [this](float x, float y) { return _to_design.xform({x, y}); };
    switch (ev.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.kind = InputKind::Key;
            e.pressed = ev.type == SDL_KEYDOWN;
            e.echo = ev.key.repeat != 0;
            e.keycode = key_from_sdl_keycode(ev.key.keysym.sym);
            e.physical_keycode = key_from_sdl_scancode(ev.key.keysym.scancode);
            // Only printable ASCII symbols set unicode; for other keys it stays 0.
            if (ev.key.keysym.sym >= 32 && ev.key.keysym.sym < 127)
                e.unicode = static_cast<uint32_t>(ev.key.keysym.sym);
            if (e.keycode == Key::BACK) {
                // The back key becomes a system request on the press. Its release is dropped, so
                // letting go does not ask a second time.
                if (!e.pressed) return 0;
                e.kind = InputKind::Action;
                e.action = InputAction::Back;
            }
            out[0] = e;
            return 1;
        case SDL_MOUSEMOTION:
            // SDL can also report touches as mouse events. They are dropped here because the
            // finger cases below already deliver them.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) return 0;
            e.kind = InputKind::MouseMotion;
            e.position = to_design(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            e.relative = _to_design.basis_xform(
                {static_cast<float>(ev.motion.xrel), static_cast<float>(ev.motion.yrel)});
            e.button_mask = _mask;
            _last_mouse = e.position;
            out[0] = e;
            return 1;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) return 0;
            e.kind = InputKind::MouseButton;
            e.pressed = ev.type == SDL_MOUSEBUTTONDOWN;
            switch (ev.button.button) {
                case SDL_BUTTON_LEFT:
                    e.button = MouseButton::Left;
                    break;
                case SDL_BUTTON_RIGHT:
                    e.button = MouseButton::Right;
                    break;
                case SDL_BUTTON_MIDDLE:
                    e.button = MouseButton::Middle;
                    break;
                default:
                    // Other buttons are dropped before the mask changes, which also keeps None (0)
                    // out of the shift below.
                    return 0;
            }
            // Bit 0 is the left button, as the interface and its touch stand-in count them.
            const uint32_t bit = 1u << (static_cast<unsigned>(e.button) - 1u);
            // Left, right and middle are masks 1, 2 and 4: pressing right while left is held gives
            // 3, and releasing left then leaves 2.
            _mask = e.pressed ? (_mask | bit) : (_mask & ~bit);
            e.button_mask = _mask;
            e.double_click = e.pressed && ev.button.clicks >= 2;
            e.position = to_design(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            _last_mouse = e.position;
            out[0] = e;
            return 1;
        }
        case SDL_MOUSEWHEEL: {
            // A purely horizontal scroll has y 0 and produces nothing.
            if (ev.wheel.which == SDL_TOUCH_MOUSEID || ev.wheel.y == 0) return 0;
            // A wheel step arrives as a button press and release, like the other buttons.
            e.kind = InputKind::MouseButton;
            // Flipped scrolling reports the opposite sign, so it is turned back before the
            // direction is chosen. A resulting dy of -3 gives WheelDown with factor 3.
            const int dy = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -ev.wheel.y : ev.wheel.y;
            e.button = dy > 0 ? MouseButton::WheelUp : MouseButton::WheelDown;
            e.factor = static_cast<float>(dy > 0 ? dy : -dy);
            // The position comes from the last motion or button event, so a wheel step before
            // either uses the initial value.
            e.position = _last_mouse;
            e.button_mask = _mask;
            e.pressed = true;
            out[0] = e;
            // The release is the same event with only pressed changed, so both carry the same time
            // and position.
            e.pressed = false;
            out[1] = e;
            return 2;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            const bool down = ev.type == SDL_FINGERDOWN;
            // Only a touch-down may claim a slot. Motion or a lift from a finger without one is
            // dropped, as is a new finger when all slots are full.
            const int index = touch_index(ev.tfinger.fingerId, down);
            if (index < 0) return 0;
            e.index = index;
            // SDL gives finger coordinates as fractions of the window, so they are scaled to its
            // size before the design transform.
            e.position = to_design(ev.tfinger.x * _win_w, ev.tfinger.y * _win_h);
            if (ev.type == SDL_FINGERMOTION) {
                e.kind = InputKind::ScreenDrag;
                e.relative = _to_design.basis_xform({ev.tfinger.dx * _win_w, ev.tfinger.dy * _win_h});
                const int64_t dt = e.time_usec - _last_move_usec[index];
                // Velocity is in design units per second: 10 units in 8000 µs gives 1250. A zero
                // or negative interval cannot be divided by sensibly, and after a pause of 250 ms
                // or more the velocity stays zero.
                if (dt > 0 && dt < 250000) e.velocity = e.relative * (1e6f / static_cast<float>(dt));
                _last_move_usec[index] = e.time_usec;
            } else {
                e.kind = InputKind::ScreenTouch;
                e.pressed = down;
                // Starts the clock for this finger, so its first drag is measured from the
                // touch-down and not from an earlier finger in the same slot.
                _last_move_usec[index] = e.time_usec;
                // The slot is freed only after its index is in the event, so the release carries
                // the same index as the press.
                if (!down) _used[index] = false;
            }
            out[0] = e;
            return 1;
        }
        default:
            return 0;
    }
}

}  // namespace qv
