/*
 * Turns the platform's tree and window into what the game runs on: it installs the services and
 * the UI kit, wraps a window in a set of callable readers and setters, and gives the tree the
 * factory that builds the main scene. The three steps share no state; the caller carries the data
 * parts and the display from one to the next. The window is held by plain pointer inside those
 * callables, so it has to outlive each display made from it.
 */
#include "game/screens/shell/game_startup.h"

#include <memory>
#include <utility>

#include "game/screens/shell/main.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/os/window.h"
#include "platform/scene/scene_tree.h"

namespace qv {

AppServices::Started GameStartup::start_services(SceneTree& tree, GameDataOptions options,
                                                 PlatformApplier applier) {
    auto services = AppServices::install(tree, std::move(options), std::move(applier));
    services.locale->follow_system_locale();
    UiKit::install(tree, services.data());
    services.game_data->start();  // loads the catalogue now if the tree has not yet
    return services;
}

MainDisplay GameStartup::display_of(Window* w) {
    MainDisplay display;
    // The other hooks stay empty here, so the main scene tests a hook before calling it.
    if (!w) {
        display.visible_size = [] { return Vec2{1920, 1080}; };
        return display;
    }
    display.vsync = [w] { return w->is_vsync(); };
    display.set_vsync = [w](bool on) { w->set_vsync(on); };
    display.max_fps = [w] { return w->max_fps(); };
    display.set_max_fps = [w](int fps) { w->set_max_fps(fps); };
    display.refresh_rate = [w] { return static_cast<double>(w->refresh_rate()); };
    display.set_always_on_top = [w](bool on) { w->set_always_on_top(on); };
    display.set_fullscreen = [w](bool on) { w->set_fullscreen(on); };
    display.window_size = [w] { return w->size(); };
    display.window_position = [w] { return w->position(); };
    display.safe_area = [w] {
        // The window reports its usable rect in design units; the main scene works in screen units.
        const Vec2 view = w->visible_size();
        const Vec2 size = w->size();
        // For a 2560 x 1440 window showing 1920 x 1080 units k is 4/3, so x = 60 becomes 80 plus
        // the window's own x. An empty view falls back to a factor of 1.
        const Vec2 k = {view.x > 0 ? size.x / view.x : 1.0f, view.y > 0 ? size.y / view.y : 1.0f};
        const Rect2 r = w->safe_area();
        return Rect2{w->position() + Vec2{r.position.x * k.x, r.position.y * k.y},
                     Vec2{r.size.x * k.x, r.size.y * k.y}};
    };
    display.visible_size = [w] { return w->visible_size(); };
    display.measured_fps = [w] { return w->performance().fps(); };
    display.process_ms = [w] { return w->performance().process_ms(); };
    display.draw_calls = [w] { return w->performance().draw_calls(); };
    display.object_count = [w] { return static_cast<long long>(w->performance().object_count()); };
    return display;
}

void GameStartup::open_main_scene(SceneTree& tree, GameDataParts data, MainDisplay display,
                                  std::string startup_failure) {
    // The factory keeps its own copies because it runs again on each reload; a failure passed here
    // is therefore shown by the rebuilt scene too.
    tree.set_main_scene_factory([data, display = std::move(display), failure = std::move(startup_failure)] {
        MainOptions options = MainOptions::from_process(data, display);
        options.startup_failure = [failure] { return failure; };
        return std::make_unique<Main>(std::move(options));
    });
    tree.reload_main_scene();
}

}  // namespace qv
