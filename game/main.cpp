// The executable: reads the command line, checks the display and the resources, opens the application
// shell, starts the game in its order (GameStartup) and runs the tree.
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/screens/shell/game_startup.h"
#include "game/services/command_line.h"
#include "game/services/game_data.h"
#include "game/services/startup_check.h"
#include "game/services/terminal_language.h"
#include "game/services/window_applier.h"
#include "platform/app/app_shell.h"
#include "platform/core/heap_policy.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/os/os.h"
#include "platform/os/window.h"

int main(int argc, char** argv) {
    qv::HeapPolicy::map_large_blocks();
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

    qv::StartupCheck::Failure failure;  // the main scene shows it
    const std::string resource_root = qv::Resources::root();
    if (std::string problem = qv::StartupCheck::resource_folder_problem(resource_root, lang);
        !problem.empty()) {
        qv::log_error(problem);
        if (app->is_headless()) return qv::StartupCheck::EXIT_NO_RESOURCES;
        failure.record(std::move(problem));
    }

    qv::SceneTree& tree = app->tree();
    // GameData applies the display settings to the window; headless there is none.
    qv::PlatformApplier applier =
        app->window() ? qv::window_applier(*app->window(), options.title) : qv::PlatformApplier{};
    auto services =
        qv::GameStartup::start_services(tree, qv::GameDataOptions::from_process(), std::move(applier));
    if (std::string problem = qv::StartupCheck::catalogue_problem(
            resource_root, services.game_data->catalogue().song_count(), lang);
        !problem.empty()) {
        qv::log_error(problem);
        if (app->is_headless()) return qv::StartupCheck::EXIT_NO_RESOURCES;
        // The main scene's boot failure path reads this reason.
        failure.record(std::move(problem));
    }
    qv::GameStartup::open_main_scene(tree, services.data(), qv::GameStartup::display_of(app->window()),
                                     failure.reason());
    if (app->is_headless()) {
        app->step_frames(3);
        return 0;
    }
    return app->run();
}
