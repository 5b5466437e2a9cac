#include "platform/app/app_shell.h"

#include "platform/audio/audio_stream_loader.h"
#include "platform/core/log.h"
#include "platform/io/resource_loader.h"
#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/shader.h"
#include "platform/render/texture_loader.h"
#include "platform/ui/gui.h"

namespace qv {

AppShell::AppShell(const AppShellOptions& options) : _options(options) {}

AppShell::~AppShell() {
    // Nodes go while the window, GL and the audio server they may use are still open.
    _tree.reset();
    if (_backend) Shader::set_preparer(nullptr);
}

std::unique_ptr<AppShell> AppShell::create(const AppShellOptions& options,
                                           std::span<const std::string> args) {
    Resources::set_root(Resources::find_root(args));
    AudioStreamLoader::install(ResourceLoader::shared());
    TextureLoader::install(ResourceLoader::shared());

    std::unique_ptr<AppShell> app(new AppShell(options));
    app->_audio = std::make_unique<AudioServer>(AudioServer::Options{.open_device = !options.headless});
    if (!options.headless && !app->open_window()) return nullptr;
    app->_tree = std::make_unique<SceneTree>();
    SceneTree& tree = *app->_tree;
    if (options.physics_ticks_per_second > 0)
        tree.set_physics_ticks_per_second(options.physics_ticks_per_second);
    // Ended voices and freed streams are handed back on the main thread once per frame.
    AudioServer* audio = app->_audio.get();
    tree.process_frame.connect_unowned([audio] { audio->poll(); });
    if (Window* w = app->_window.get()) {
        w->attach(tree, *app->_renderer, *app->_backend);
        tree.process_frame.connect_unowned([&tree, w] {
            if (w->close_requested()) tree.quit();
        });
    }
    // After the window: the Gui's control pass sits between the window's input passes.
    if (options.install_gui) app->install_gui();
    return app;
}

bool AppShell::open_window() {
    WindowSettings ws;
    ws.title = _options.title;
    ws.width = _options.window_width;
    ws.height = _options.window_height;
    ws.visible = _options.visible;
    _window = Window::create(ws);
    if (!_window) {
        log_error(_options.title + ": 无法创建窗口");
        return false;
    }
    _window->set_content_scale(_options.design_size, _options.aspect);
    _backend = std::make_unique<GlBackend>();
    if (!_backend->is_valid()) {
        log_error(_options.title + ": 无法初始化 OpenGL 3.3");
        return false;
    }
    // A window that shows the frames gets them drawn straight in; an off-screen one (screenshots)
    // keeps each frame in the backend's own target for capture().
    _backend->set_draw_to_window(_options.visible);
    _renderer = std::make_unique<CanvasRenderer>();
    // What does not move between frames (panels, text) is drawn once and laid from its picture:
    // on a software driver every draw call and every triangle costs the main thread.
    _renderer->set_still_caching(true);
    Shader::set_preparer([backend = _backend.get()](const Shader& s) { return backend->prepare(s); });
    return true;
}

void AppShell::install_gui() {
    _gui = Gui::install(*_tree);
    Window* w = _window.get();
    if (!w) {
        _gui->set_viewport_size(_options.design_size);
        return;
    }
    Gui* gui = _gui;
    gui->set_viewport_size(w->visible_size());
    w->size_changed.connect(gui, [gui, w] { gui->set_viewport_size(w->visible_size()); });
    gui->cursor_shape_changed.connect(gui, [w](CursorShape c) { w->set_cursor_shape(c); });
}

int AppShell::run() {
    return _tree->run();
}

void AppShell::step_frames(int frames, double delta) {
    for (int i = 0; i < frames && !_tree->quit_requested(); ++i) _tree->step(delta);
}

}  // namespace qv
