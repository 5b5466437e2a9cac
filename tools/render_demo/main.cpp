// render_demo: shows the demo scene in a window. --shot <file.png> renders a few frames offscreen,
// saves the picture, checks the probes and exits (non-zero when a probe fails).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/app/app_shell.h"
#include "platform/os/window.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/image.h"
#include "tools/render_demo/demo_scene.h"

int main(int argc, char** argv) {
    using namespace qv;
    std::string shot;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
    AppShellOptions options;
    options.title = "render demo";
    options.design_size = {static_cast<float>(demo::WIDTH), static_cast<float>(demo::HEIGHT)};
    options.aspect = ContentAspect::Keep;
    options.window_width = demo::WIDTH;
    options.window_height = demo::HEIGHT;
    options.visible = shot.empty();
    options.install_gui = false;  // no controls: the demo draws canvas items only
    auto app = AppShell::create(options);
    if (!app) return 1;
    SceneTree& tree = app->tree();
    demo::DemoScene::build(*tree.root(), QV_DEMO_SHADER_DIR);
    if (shot.empty()) {
        app->window()->set_max_fps(60);
        return app->run();
    }
    app->step_frames(3);
    GlBackend& backend = *app->backend();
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
