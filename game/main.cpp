// The executable: builds the platform, registers the global services and runs the tree.
#include <cstring>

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
    auto services = qv::AppServices::install(tree);
    services.locale->follow_system_locale();
    tree.set_main_scene_factory([] { return std::make_unique<qv::Node>("Main"); });
    tree.reload_main_scene();
    if (headless) {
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
    tree.process_frame.connect([&] {
        if (window->close_requested()) tree.quit();
    });
    return tree.run();
}
