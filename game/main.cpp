// The executable: builds the platform, registers the global services and runs the tree.
#include <cstring>
#include <string>

#include "game/app_services.h"
#include "game/locale.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_loader.h"
#include "platform/core/log.h"
#include "platform/io/resource_loader.h"
#include "platform/os/os.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/texture_loader.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"

namespace {

// GameData applies the display settings through these.
qv::PlatformApplier window_applier(qv::Window& window, std::string& title) {
    auto to_size = [](qv::Vec2 v) { return qv::WindowSize{static_cast<int>(v.x), static_cast<int>(v.y)}; };
    qv::PlatformApplier a;
    a.set_vsync = [&window](bool on) { window.set_vsync(on); };
    a.window_exists = [] { return true; };
    a.set_content_base_size = [&window](qv::WindowSize s) {
        window.set_content_scale({static_cast<float>(s.width), static_cast<float>(s.height)},
                                 qv::ContentAspect::Expand);
    };
    a.window_size = [&window, to_size] { return to_size(window.size()); };
    a.set_window_size = [&window](qv::WindowSize s) {
        window.set_size({static_cast<float>(s.width), static_cast<float>(s.height)});
    };
    a.set_window_position = [&window](int x, int y) {
        window.set_position({static_cast<float>(x), static_cast<float>(y)});
    };
    a.screen_size = [&window, to_size] { return to_size(window.screen_size()); };
    a.window_title = [&title] { return title; };
    a.set_window_title = [&window, &title](std::string_view t) {
        title = std::string(t);
        window.set_title(t);
    };
    return a;
}

}  // namespace

int main(int argc, char** argv) {
    qv::OS::set_cmdline(argc, argv);
    bool headless = false;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    qv::AudioStreamLoader::install(qv::ResourceLoader::shared());
    qv::TextureLoader::install(qv::ResourceLoader::shared());
    qv::AudioServer audio(qv::AudioServer::Options{.open_device = !headless});
    qv::SceneTree tree;
    tree.set_physics_ticks_per_second(120);
    // Ended voices and freed streams are handed back on the main thread once per frame.
    tree.process_frame.connect([&audio] { audio.poll(); });

    if (headless) {
        auto services = qv::AppServices::install(tree);
        services.locale->follow_system_locale();
        tree.set_main_scene_factory([] { return std::make_unique<qv::Node>("Main"); });
        tree.reload_main_scene();
        for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
        return 0;
    }

    qv::WindowSettings ws;
    ws.title = "Quorvale";
    auto window = qv::Window::create(ws);
    if (!window) {
        qv::log_error("Quorvale: 无法创建窗口");
        return 1;
    }
    window->set_content_scale({1920, 1080}, qv::ContentAspect::Expand);
    qv::GlBackend backend;
    if (!backend.is_valid()) {
        qv::log_error("Quorvale: 无法初始化 OpenGL 3.3");
        return 1;
    }
    qv::CanvasRenderer renderer;
    window->attach(tree, renderer, backend);
    qv::Gui* gui =
        qv::Gui::install(tree);  // after the window: the control pass sits between its input passes
    gui->set_viewport_size(window->visible_size());
    window->size_changed.connect([&] { gui->set_viewport_size(window->visible_size()); });
    gui->cursor_shape_changed.connect([&](qv::CursorShape c) { window->set_cursor_shape(c); });
    tree.process_frame.connect([&] {
        if (window->close_requested()) tree.quit();
    });

    std::string title = ws.title;
    auto services =
        qv::AppServices::install(tree, qv::GameDataOptions::from_process(), window_applier(*window, title));
    services.locale->follow_system_locale();
    tree.set_main_scene_factory([] { return std::make_unique<qv::Node>("Main"); });
    tree.reload_main_scene();
    return tree.run();
}
