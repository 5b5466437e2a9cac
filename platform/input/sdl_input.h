#pragma once
// SdlInput: turns SDL events into InputEvents in design units, time-stamped on the ticks_usec()
// clock. Touch gives one pointer stream: the mouse events SDL synthesises from touches are dropped.
#include <cstdint>

#include "platform/core/transform2d.h"
#include "platform/input/input_event.h"

union SDL_Event;

namespace qv {

class SdlInput {
  public:
    static constexpr int MAX_EVENTS_PER_SDL_EVENT = 2;  // a wheel step is a press and a release
    static constexpr int MAX_TOUCHES = 10;

    // Writes 0..2 events; returns how many. Non-input events give 0. `time_usec` is the event's
    // arrival on the ticks_usec() clock; negative takes SDL's own millisecond stamp.
    int translate(const SDL_Event& event, InputEvent (&out)[MAX_EVENTS_PER_SDL_EVENT],
                  int64_t time_usec = -1);
    // Window pixels -> design units (the inverse of the content scale), and the window's size.
    void set_pointer_transform(const Transform2D& window_to_design) { _to_design = window_to_design; }
    void set_window_size(int width, int height) { _win_w = width, _win_h = height; }

    [[nodiscard]] static int32_t key_from_sdl_keycode(int32_t sdl_keycode);
    [[nodiscard]] static int32_t key_from_sdl_scancode(int32_t sdl_scancode);  // US-layout position
    // SDL's millisecond time stamp moved onto ticks_usec(), given both clocks read now.
    [[nodiscard]] static int64_t event_time_usec(uint32_t sdl_timestamp_ms, uint32_t sdl_now_ms,
                                                 int64_t now_usec);

  private:
    int touch_index(int64_t finger, bool create);
    int64_t _fingers[MAX_TOUCHES] = {};
    bool _used[MAX_TOUCHES] = {};
    int64_t _last_move_usec[MAX_TOUCHES] = {};  // for drag velocity
    Transform2D _to_design;
    Vec2 _last_mouse;
    uint32_t _mask = 0;
    int _win_w = 1, _win_h = 1;
};

}  // namespace qv
