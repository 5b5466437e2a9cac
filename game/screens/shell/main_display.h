#pragma once
// What the main scene reads and sets on the window and the display. main() fills it from the real
// window; tests fill it with fakes. Every hook may be empty: the step is then skipped.
#include <functional>

#include "platform/core/rect2.h"
#include "platform/core/vec2.h"

namespace qv {

struct MainDisplay {
    std::function<bool()> vsync;
    std::function<void(bool)> set_vsync;
    std::function<int()> max_fps;  // 0 = no cap
    std::function<void(int)> set_max_fps;
    std::function<double()> refresh_rate;  // Hz of the screen showing the window
    std::function<void(bool)> set_always_on_top;
    std::function<void(bool)> set_fullscreen;
    std::function<Vec2()> window_size;      // pixels
    std::function<Vec2()> window_position;  // screen pixels
    std::function<Rect2()> safe_area;       // the display's usable rect, screen pixels
    std::function<Vec2()> visible_size;     // the visible view in design units
    // The platform's counters for the performance line.
    std::function<double()> measured_fps;
    std::function<double()> process_ms;
    std::function<int()> draw_calls;
    std::function<long long()> object_count;
};

}  // namespace qv
