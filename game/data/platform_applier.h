#pragma once
// What GameData applies to the window, display and views but the platform layer (or another service)
// does not offer yet. Every hook may be left empty: the step is then skipped.
#include <functional>
#include <string>
#include <string_view>

#include "game/data/settings.h"

namespace qv {

struct WindowSize {
    int width = 0;
    int height = 0;
    bool operator==(const WindowSize&) const = default;
};

// A window's or a screen's top-left corner on the desktop.
struct WindowPlace {
    int x = 0;
    int y = 0;
    bool operator==(const WindowPlace&) const = default;
};

struct PlatformApplier {
    std::function<void(bool)> set_vsync;  // on or off
    std::function<bool()> window_exists;
    std::function<void(WindowSize)> set_content_base_size;  // the touch layout's design size
    std::function<WindowSize()> window_size;
    std::function<void(WindowSize)> set_window_size;
    std::function<void(int, int)> set_window_position;
    std::function<WindowPlace()> window_position;
    std::function<WindowSize()> screen_size;
    std::function<WindowPlace()> screen_position;  // the top-left corner of the window's screen
    std::function<std::string()> window_title;
    std::function<void(std::string_view)> set_window_title;
    // The interface font, once the UI kit has built its theme (ui_ready true).
    std::function<bool()> ui_ready;
    std::function<void(std::string_view)> apply_ui_font;
};

}  // namespace qv
