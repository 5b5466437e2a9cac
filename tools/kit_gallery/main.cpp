// kit_gallery: the UI kit's controls on the animated backdrop. Options: --shot <file.png> renders
// offscreen and exits; --size WxH (default 1920x1080); --lang zh|en; --low-power; --tip
// top|bottom|left|right picks the edge whose button shows its tooltip.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/app/app_shell.h"
#include "platform/os/window.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "tools/kit_gallery/kit_gallery_scene.h"

// Parses the options, builds the scene, then either runs the window or settles the controls and
// saves one picture. Unknown options are ignored.
int main(int argc, char** argv) {
    using namespace qv;
    std::string shot;
    int width = 1920, height = 1080;
    kit_gallery::Config config;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // A value option given last, with nothing after it, matches no branch and changes nothing.
        const bool has_value = i + 1 < argc;
        if (a == "--shot" && has_value) {
            shot = argv[++i];
        } else if (a == "--size" && has_value) {
            // A field that does not parse keeps its earlier value: "1280x" gives 1280 by 1080.
            std::sscanf(argv[++i], "%dx%d", &width, &height);
        } else if (a == "--lang" && has_value) {
            // Any value other than "en" selects Chinese.
            config.chinese = std::strcmp(argv[++i], "en") != 0;
        } else if (a == "--low-power") {
            config.low_power = true;
        } else if (a == "--tip" && has_value) {
            const std::string e = argv[++i];
            config.tip = e == "bottom"  ? kit_gallery::TipEdge::Bottom
                         : e == "left"  ? kit_gallery::TipEdge::Left
                         : e == "right" ? kit_gallery::TipEdge::Right
                                        : kit_gallery::TipEdge::Top;
        }
    }
    AppShellOptions options;
    options.title = "Quorvale UI kit gallery";
    // The design area follows --size, so a larger size gives the layout more room instead of
    // scaling the same picture up.
    options.design_size = {static_cast<float>(width), static_cast<float>(height)};
    options.aspect = ContentAspect::Keep;
    options.window_width = width;
    options.window_height = height;
    options.visible = shot.empty();
    auto app = AppShell::create(options);
    if (!app || !app->window()) return 1;
    SceneTree& tree = app->tree();
    Window* window = app->window();
    GlBackend& backend = *app->backend();
    UiKit* kit = tree.add_service_of(std::make_unique<UiKit>(kit_gallery::kit_options(config)));
    kit_gallery::Scene scene = kit_gallery::build(*kit, *tree.root(), config);
    if (shot.empty()) {
        // build leaves the kit's glass switched off after making the plain panel, so the window
        // path has to turn it on again; settle does that for the shot.
        kit->set_glass_enabled(true);
        window->set_max_fps(60);
        return app->run();
    }
    kit_gallery::settle(tree, *kit, scene, config);
    Image img = backend.capture();
    if (!img.save_png(shot)) return 1;
    std::printf("%s: %d draw calls\n", shot.c_str(), backend.last_draw_calls());
    return 0;
}
