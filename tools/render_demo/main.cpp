// render_demo: shows the demo scene in a window. --shot <file.png> renders a few frames offscreen,
// saves the picture, checks the probes and exits (non-zero when a probe fails).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "tools/render_demo/demo_scene.h"

int main(int argc, char** argv) {
    using namespace qv;
    std::string shot;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
    WindowSettings ws;
    ws.title = "render demo";
    ws.width = demo::WIDTH;
    ws.height = demo::HEIGHT;
    ws.visible = shot.empty();
    auto window = Window::create(ws);
    if (!window) return 1;
    window->set_content_scale({demo::WIDTH, demo::HEIGHT}, ContentAspect::Keep);
    GlBackend backend;
    if (!backend.is_valid()) return 1;
    CanvasRenderer renderer;
    SceneTree tree;
    window->attach(tree, renderer, backend);
    demo::DemoScene::build(*tree.root(), QV_DEMO_SHADER_DIR);
    if (shot.empty()) {
        window->set_max_fps(60);
        while (!window->close_requested()) tree.step(1.0 / 60.0);
        return 0;
    }
    for (int i = 0; i < 3; ++i) tree.step(1.0 / 60.0);
    if (!backend.save_screenshot(shot)) return 1;
    Image img = Image::load_png(shot);
    int failed = 0;
    for (const demo::Probe& p : demo::DemoScene::probes()) {
        const Color c = img.get_pixel(p.x, p.y);
        const bool ok = std::fabs(c.r - p.expected.r) < 0.1f && std::fabs(c.g - p.expected.g) < 0.1f &&
                        std::fabs(c.b - p.expected.b) < 0.1f;
        if (!ok) ++failed;
        std::printf("%-4s %-32s (%d,%d) got %.2f %.2f %.2f\n", ok ? "ok" : "FAIL", p.what, p.x, p.y, c.r, c.g,
                    c.b);
    }
    std::printf("%d draw calls\n", backend.last_draw_calls());
    return failed == 0 ? 0 : 2;
}
