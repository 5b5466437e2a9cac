// gallery: every control and the twelve interface languages on one screen. --shot <file.png>
// renders a few frames offscreen, saves the picture and exits.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"
#include "tools/gallery/gallery_scene.h"

int main(int argc, char** argv) {
    using namespace qv;
    std::string shot;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
    WindowSettings ws;
    ws.title = "Quorvale control gallery";
    ws.width = gallery::WIDTH;
    ws.height = gallery::HEIGHT;
    ws.visible = shot.empty();
    auto window = Window::create(ws);
    if (!window) return 1;
    window->set_content_scale({gallery::WIDTH, gallery::HEIGHT}, ContentAspect::Keep);
    GlBackend backend;
    if (!backend.is_valid()) return 1;
    CanvasRenderer renderer;
    SceneTree tree;
    window->attach(tree, renderer, backend);
    Gui* gui = Gui::install(tree);
    gui->set_viewport_size(window->visible_size());
    window->size_changed.connect([&] { gui->set_viewport_size(window->visible_size()); });
    gui->cursor_shape_changed.connect([&](CursorShape c) { window->set_cursor_shape(c); });
    const gallery::Scene scene = gallery::build(*tree.root());
    scene.start->grab_focus();
    if (shot.empty()) {
        window->set_max_fps(60);
        while (!window->close_requested()) tree.step(1.0 / 60.0);
        return 0;
    }
    for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
    Image img = backend.capture();
    if (!img.save_png(shot)) return 1;
    std::printf("%s: %d draw calls\n", shot.c_str(), backend.last_draw_calls());
    return 0;
}
