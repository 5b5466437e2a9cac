/*
 * Builds a PlatformApplier whose callbacks forward to one window, converting between its float
 * vectors and the whole-number sizes and places of the settings side. The callbacks hold the
 * window by reference, so none may be called after it is gone.
 */
#include "game/services/window_applier.h"

#include <memory>
#include <string>
#include <utility>

#include "platform/os/window.h"

namespace qv {

PlatformApplier window_applier(Window& window, std::string initial_title) {
    // The cast drops the fraction: 1279.9 becomes 1279.
    auto to_size = [](Vec2 v) { return WindowSize{static_cast<int>(v.x), static_cast<int>(v.y)}; };
    // The window does not report its title back: the last one set is kept here.
    auto title = std::make_shared<std::string>(std::move(initial_title));
    PlatformApplier a;
    a.set_vsync = [&window](bool on) { window.set_vsync(on); };
    a.window_exists = [] { return true; };
    a.set_content_base_size = [&window](WindowSize s) {
        window.set_content_scale({static_cast<float>(s.width), static_cast<float>(s.height)},
                                 ContentAspect::Expand);
    };
    a.window_size = [&window, to_size] { return to_size(window.size()); };
    a.set_window_size = [&window](WindowSize s) {
        window.set_size({static_cast<float>(s.width), static_cast<float>(s.height)});
    };
    a.set_window_position = [&window](int x, int y) {
        window.set_position({static_cast<float>(x), static_cast<float>(y)});
    };
    a.window_position = [&window] {
        const Vec2 p = window.position();
        return WindowPlace{static_cast<int>(p.x), static_cast<int>(p.y)};
    };
    a.screen_size = [&window, to_size] { return to_size(window.screen_size()); };
    a.screen_position = [&window] {
        const Vec2 p = window.screen_rect().position;
        return WindowPlace{static_cast<int>(p.x), static_cast<int>(p.y)};
    };
    // Getter and setter each hold the same shared string, which therefore outlives this function
    // and stays common to copies of the applier. A title set on the window directly is not seen
    // here.
    a.window_title = [title] { return *title; };
    a.set_window_title = [&window, title](std::string_view t) {
        *title = std::string(t);
        window.set_title(t);
    };
    return a;
}

}  // namespace qv
