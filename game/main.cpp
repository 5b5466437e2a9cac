// The executable: opens the application shell, registers the global services and runs the tree.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/screens/play/game_screen.h"
#include "game/screens/shell/field_wiring.h"
#include "game/screens/shell/main.h"
#include "game/services/app_services.h"
#include "game/services/command_line.h"
#include "game/services/game_data.h"
#include "game/services/game_data_parts.h"
#include "game/services/locale.h"
#include "game/services/startup_check.h"
#include "game/services/terminal_language.h"
#include "game/services/window_applier.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/app/app_shell.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/os/os.h"
#include "platform/os/window.h"

int main(int argc, char** argv) {
    qv::OS::set_cmdline(argc, argv);
    const std::vector<std::string> args = qv::OS::get_cmdline_args();
    // What the game itself writes to the terminal follows the system's language, as the interface does.
    const qv::TerminalLanguage lang = qv::terminal_language(qv::OS::get_locale());
    const qv::CommandLine::Result command = qv::CommandLine::parse(args, lang);
    if (!command.run) {
        std::fputs(command.message.c_str(), command.exit_code == 0 ? stdout : stderr);
        return command.exit_code;
    }
    // The display is looked for before the audio opens: without one, its message comes first and alone.
    if (!command.headless) {
        const qv::StartupCheck::DisplayEnvironment env{qv::OS::get_environment("SDL_VIDEODRIVER"),
                                                       qv::OS::get_environment("DISPLAY"),
                                                       qv::OS::get_environment("WAYLAND_DISPLAY")};
        if (const std::string problem =
                qv::StartupCheck::display_problem(qv::Window::probe_video_driver(), env, lang);
            !problem.empty()) {
            qv::log_error(problem);
            return qv::StartupCheck::EXIT_NO_DISPLAY;
        }
    }

    qv::AppShellOptions options;
    options.headless = command.headless;
    options.physics_ticks_per_second = 120;
    auto app = qv::AppShell::create(options, args);
    if (!app) return 1;

    const std::string resource_root = qv::Resources::root();
    if (std::string problem = qv::StartupCheck::resource_folder_problem(resource_root, lang);
        !problem.empty()) {
        qv::log_error(problem);
        if (app->is_headless()) return qv::StartupCheck::EXIT_NO_RESOURCES;
        qv::StartupCheck::record_failure(std::move(problem));
    }

    qv::SceneTree& tree = app->tree();
    // GameData applies the display settings to the window; headless there is none.
    qv::PlatformApplier applier =
        app->window() ? qv::window_applier(*app->window(), options.title) : qv::PlatformApplier{};
    auto services = qv::AppServices::install(tree, qv::GameDataOptions::from_process(), std::move(applier));
    services.locale->follow_system_locale();
    qv::UiKit::install(
        tree, services.data());  // after the text service: it reads the settings and builds the theme
    qv::FieldWiring::install(*services.game_data);  // the play views follow the settings
    services.game_data->start();                    // loads the catalogue now if the tree has not yet
    if (std::string problem = qv::StartupCheck::catalogue_problem(
            resource_root, services.game_data->catalogue().song_count(), lang);
        !problem.empty()) {
        qv::log_error(problem);
        if (app->is_headless()) return qv::StartupCheck::EXIT_NO_RESOURCES;
        // The main scene's boot failure path reads this reason.
        qv::StartupCheck::record_failure(std::move(problem));
    }
    qv::MainDisplay display;
    if (qv::Window* w = app->window()) {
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
            const qv::Vec2 view = w->visible_size();
            const qv::Vec2 size = w->size();
            const qv::Vec2 k = {view.x > 0 ? size.x / view.x : 1.0f, view.y > 0 ? size.y / view.y : 1.0f};
            const qv::Rect2 r = w->safe_area();
            return qv::Rect2{w->position() + qv::Vec2{r.position.x * k.x, r.position.y * k.y},
                             qv::Vec2{r.size.x * k.x, r.size.y * k.y}};
        };
        display.visible_size = [w] { return w->visible_size(); };
        display.measured_fps = [w] { return w->performance().fps(); };
        display.process_ms = [w] { return w->performance().process_ms(); };
        display.draw_calls = [w] { return w->performance().draw_calls(); };
        display.object_count = [w] { return static_cast<long long>(w->performance().object_count()); };
    } else {
        display.visible_size = [] { return qv::Vec2{1920, 1080}; };
    }
    tree.set_main_scene_factory([display, data = services.data()] {
        return std::make_unique<qv::Main>(qv::MainOptions::from_process(data, display));
    });
    tree.reload_main_scene();
    if (app->is_headless()) {
        app->step_frames(3);
        return 0;
    }
    return app->run();
}
