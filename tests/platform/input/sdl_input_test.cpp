// SDL events to InputEvents: one pointer stream per touch, key codes, wheel steps, time stamps.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/core/ticks.h"
#include "platform/input/input.h"
#include "platform/input/key.h"
#include "platform/input/sdl_input.h"

namespace qv {
namespace {

// Finger coordinates are fractions of the window, not pixels. With the fixture's 1000 by 500
// window, 0.5, 0.5 becomes (500, 250).
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.type = type;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// Mouse positions are window pixels, unlike the finger fractions. The which argument is what
// separates a real mouse from SDL_TOUCH_MOUSEID. The button is set to left, so a test for another
// button overwrites that field afterwards.
SDL_Event mouse_button(Uint32 type, Uint32 which, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.type = type;
    e.button.timestamp = SDL_GetTicks();
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    e.button.clicks = 1;
    return e;
}

// Scancode is the key's place on the board and sym is what the layout makes of it. They are passed
// separately so a test can make them disagree.
SDL_Event key(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false) {
    SDL_Event e{};
    e.type = type;
    e.key.type = type;
    e.key.timestamp = SDL_GetTicks();
    e.key.repeat = repeat ? 1 : 0;
    e.key.keysym.scancode = scancode;
    e.key.keysym.sym = sym;
    return e;
}

// One translator lives for the whole test, so fingers and buttons still down after one feed() call
// are still down in the next. GoogleTest builds a new fixture for each test, so nothing is held
// over between tests.
class SdlInputTest : public ::testing::Test {
  protected:
    // Finger fractions need a window size before they can become positions. The unequal sides also
    // make swapped axes show up in the expected values.
    void SetUp() override { input.set_window_size(1000, 500); }
    // Every event the given SDL events produce, in order.
    std::vector<InputEvent> feed(std::initializer_list<SDL_Event> events) {
        std::vector<InputEvent> all;
        InputEvent out[SdlInput::MAX_EVENTS_PER_SDL_EVENT];
        for (const SDL_Event& e : events) {
            const int n = input.translate(e, out);
            // The buffer is reused, so entries from n onwards may be left from an earlier event
            // and must not be copied. With n at 0, nothing is added.
            all.insert(all.end(), out, out + n);
        }
        return all;
    }
    SdlInput input;
};

TEST_F(SdlInputTest, TouchGivesExactlyOnePointerStream) {
    // SDL reports a tap as a finger event plus mouse events marked as coming from touch.
    auto events = feed({finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
                        mouse_button(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 500, 250),
                        finger(SDL_FINGERUP, 7, 0.5f, 0.5f),
                        mouse_button(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 500, 250)});
    // Four SDL events go in and two come out. A count of four would mean that each tap also clicks
    // through the mouse path.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, InputKind::ScreenTouch);
    EXPECT_TRUE(events[0].pressed);
    EXPECT_EQ(events[0].position, (Vec2{500, 250}));
    EXPECT_EQ(events[1].kind, InputKind::ScreenTouch);
    EXPECT_FALSE(events[1].pressed);
    // A real mouse still counts.
    events = feed({mouse_button(SDL_MOUSEBUTTONDOWN, 0, 10, 20)});
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputKind::MouseButton);
    EXPECT_EQ(events[0].button, MouseButton::Left);
}

TEST_F(SdlInputTest, FingersGetTheLowestFreeIndex) {
    auto events = feed({finger(SDL_FINGERDOWN, 100, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 200, 0.2f, 0.2f),
                        finger(SDL_FINGERUP, 100, 0.1f, 0.1f), finger(SDL_FINGERDOWN, 300, 0.3f, 0.3f),
                        finger(SDL_FINGERMOTION, 200, 0.25f, 0.2f)});
    // The trace is id 100 to index 0, id 200 to index 1, lift of 100 on index 0, id 300 to the
    // freed 0, then a move of 200 still on 1. A finger keeps its index until it lifts, even when a
    // lower one comes free.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].index, 0);
    EXPECT_EQ(events[1].index, 1);
    EXPECT_EQ(events[2].index, 0);
    EXPECT_EQ(events[3].index, 0);  // reuses the lifted finger's slot
    EXPECT_EQ(events[4].kind, InputKind::ScreenDrag);
    EXPECT_EQ(events[4].index, 1);
    // A lift for a finger never seen is dropped rather than invented.
    EXPECT_TRUE(feed({finger(SDL_FINGERUP, 999, 0, 0)}).empty());
}

// The event's own button state field stays zero. A mask on the translated motion therefore has to
// come from the presses and releases fed before it.
SDL_Event mouse_motion(int x, int y, int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.type = SDL_MOUSEMOTION;
    e.motion.timestamp = SDL_GetTicks();
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

TEST_F(SdlInputTest, HeldLeftButtonSetsTheFirstMaskBit) {
    // Scroll areas and rail tiles drag while bit 0 is set, the bit a finger's drag carries.
    SDL_Event right = mouse_button(SDL_MOUSEBUTTONDOWN, 0, 10, 10);
    right.button.button = SDL_BUTTON_RIGHT;
    auto events = feed({mouse_button(SDL_MOUSEBUTTONDOWN, 0, 10, 10), mouse_motion(14, 10, 4, 0), right,
                        mouse_button(SDL_MOUSEBUTTONUP, 0, 14, 10), mouse_motion(20, 10, 6, 0)});
    ASSERT_EQ(events.size(), 5u);
    // Left is bit 0 (value 1) and right is bit 1 (value 2), giving 1, 1, 1 + 2 = 3, then 2 and 2.
    // The mask on an event already includes that event's own change, so the left release reports
    // 2, not 3.
    EXPECT_EQ(events[0].button_mask, 1u);
    EXPECT_EQ(events[1].button_mask, 1u);
    EXPECT_EQ(events[2].button_mask, 3u);
    EXPECT_EQ(events[3].button_mask, 2u);
    EXPECT_EQ(events[4].button_mask, 2u);
}

TEST_F(SdlInputTest, PointerPositionsAreInDesignUnits) {
    // The three pairs are the x axis, the y axis and the offset, so x becomes 2x - 100 and y
    // becomes 2y. The mouse at (60, 10) gives (20, 20). The finger is scaled to window pixels
    // first, (100, 250), and then gives (100, 500).
    input.set_pointer_transform({{2, 0}, {0, 2}, {-100, 0}});  // window -> design
    auto events = feed({mouse_button(SDL_MOUSEBUTTONDOWN, 0, 60, 10), finger(SDL_FINGERDOWN, 1, 0.1f, 0.5f)});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].position, (Vec2{20, 20}));
    EXPECT_EQ(events[1].position, (Vec2{100, 500}));
}

TEST_F(SdlInputTest, KeysCarryPhysicalAndLogicalCodesAndEcho) {
    // An AZERTY layout: the key at the position of A types Q.
    auto events =
        feed({key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_q), key(SDL_KEYDOWN, SDL_SCANCODE_A, SDLK_q, true),
              key(SDL_KEYUP, SDL_SCANCODE_A, SDLK_q), key(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER),
              key(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT)});
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].physical_keycode, Key::A);
    EXPECT_EQ(events[0].keycode, Key::Q);
    // A held key's repeats arrive as further key-down events. is_press() is true for the first and
    // false for the echo, so code that acts on it fires once per physical press.
    EXPECT_TRUE(events[0].is_press());
    EXPECT_TRUE(events[1].echo);
    EXPECT_FALSE(events[1].is_press());
    EXPECT_FALSE(events[2].pressed);
    EXPECT_EQ(events[3].keycode, Key::KP_ENTER);
    EXPECT_EQ(events[4].keycode, Key::LEFT);
    EXPECT_EQ(events[4].physical_keycode, Key::LEFT);
}

TEST_F(SdlInputTest, BackKeyBecomesABackRequest) {
    auto events = feed({key(SDL_KEYDOWN, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK),
                        key(SDL_KEYUP, SDL_SCANCODE_AC_BACK, SDLK_AC_BACK)});
    // The request comes from one half of the key stroke and the other half yields nothing, so a
    // single tap cannot go back twice.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, InputKind::Action);
    EXPECT_EQ(events[0].action, InputAction::Back);
}

TEST_F(SdlInputTest, WheelStepIsAPressAndARelease) {
    SDL_Event w{};
    w.type = SDL_MOUSEWHEEL;
    w.wheel.type = SDL_MOUSEWHEEL;
    w.wheel.y = -2;
    auto events = feed({w});
    // The sign of y picks the wheel button and its size goes into factor. A step of -2 is thus one
    // WheelDown pair with factor 2, not two pairs.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].button, MouseButton::WheelDown);
    EXPECT_TRUE(events[0].pressed);
    EXPECT_FALSE(events[1].pressed);
    EXPECT_EQ(events[0].factor, 2.0f);
}

TEST(SdlInputTime, EventsAreBackdatedOnTheTicksClock) {
    // Arguments are the event's stamp and the current SDL time in milliseconds, then the current
    // tick time in microseconds. The event is 1004 - 1000 = 4 ms old, so 4000 is taken from
    // 5,000,000. A stamp later than now counts as age zero, which keeps events out of the future.
    EXPECT_EQ(SdlInput::event_time_usec(1000, 1004, 5'000'000), 4'996'000);
    EXPECT_EQ(SdlInput::event_time_usec(1004, 1004, 5'000'000), 5'000'000);
    EXPECT_EQ(SdlInput::event_time_usec(1010, 1004, 5'000'000), 5'000'000);  // stamped after "now"
    // Translated events land on ticks_usec(), not SDL's own counter.
    SdlInput in;
    InputEvent out[2];
    const int64_t before = ticks_usec();
    ASSERT_EQ(in.translate(key(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE), out), 1);
    EXPECT_LE(out[0].time_usec, ticks_usec());
    // SDL stamps are whole milliseconds, so rounding can make an event look up to about a
    // millisecond older than it is. The 2000 microseconds leave room for that.
    EXPECT_GE(out[0].time_usec, before - 2000);
}

TEST(InputState, TracksHeldKeysButtonsAndTouches) {
    Input in;
    InputEvent k;
    k.kind = InputKind::Key;
    // Physical and logical codes differ on purpose: holding this key must mark Q in the physical
    // set and A in the logical one, without leaking across.
    k.physical_keycode = Key::Q;
    k.keycode = Key::A;
    k.pressed = true;
    in.update(k);
    EXPECT_TRUE(in.is_physical_key_pressed(Key::Q));
    EXPECT_TRUE(in.is_key_pressed(Key::A));
    EXPECT_FALSE(in.is_physical_key_pressed(Key::A));
    InputEvent m;
    m.kind = InputKind::MouseButton;
    m.button = MouseButton::Left;
    m.pressed = true;
    m.position = {3, 4};
    in.update(m);
    EXPECT_TRUE(in.is_mouse_button_pressed(MouseButton::Left));
    EXPECT_EQ(in.mouse_position(), (Vec2{3, 4}));
    // No release events are fed here. release_all() itself has to clear the held state, or a key
    // let go while the window was unfocused would stay down.
    in.release_all();  // focus lost
    EXPECT_FALSE(in.is_physical_key_pressed(Key::Q));
    EXPECT_FALSE(in.is_mouse_button_pressed(MouseButton::Left));
    EXPECT_EQ(in.accelerometer(), (Vec3{}));
}

}  // namespace
}  // namespace qv
