// gallery: every control and the twelve interface languages on one screen. --shot <file.png>
// renders a few frames offscreen, saves the picture and exits.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/app/app_shell.h"
#include "platform/os/window.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/image.h"
#include "platform/ui/gui.h"
#include "tools/gallery/gallery_scene.h"

// Returns the run loop's own code for a window. With a shot it returns 1 if the app cannot start
// or the PNG cannot be saved, and 0 otherwise.
int main(int argc, char** argv) {
    using namespace qv;
    std::string shot;
    // Stopping one short keeps argv[i + 1] in range, so a trailing --shot without a path is
    // ignored and the window opens.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--shot") == 0) shot = argv[i + 1];
    AppShellOptions options;
    options.title = "Quorvale control gallery";
    options.design_size = {static_cast<float>(gallery::WIDTH), static_cast<float>(gallery::HEIGHT)};
    options.aspect = ContentAspect::Keep;
    options.window_width = gallery::WIDTH;
    options.window_height = gallery::HEIGHT;
    options.visible = shot.empty();
    auto app = AppShell::create(options);
    if (!app) return 1;
    SceneTree& tree = app->tree();
    const gallery::Scene scene = gallery::build(*tree.root());
    scene.start->grab_focus();
    if (shot.empty()) {
        app->window()->set_max_fps(60);
        return app->run();
    }
    // Layout and drawing happen while frames are stepped, so the capture has to come after them.
    app->step_frames(3);
    GlBackend& backend = *app->backend();
    Image img = backend.capture();
    if (!img.save_png(shot)) return 1;
    std::printf("%s: %d draw calls\n", shot.c_str(), backend.last_draw_calls());
    return 0;
}
