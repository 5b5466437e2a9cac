// screen_shots: renders one of the settings screens offscreen to a PNG, over the menu backdrop.
//   screen_shots --shot out.png [--size 1920x1080] [--mobile] [--lang en]
//                [--what settings0|settings1|settings2|settings3|calibrator|guide] [--scroll px]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/screens/guides/latency_calibrator.h"
#include "game/screens/guides/settings_modal.h"
#include "game/screens/guides/tutorial_modal.h"
#include "game/services/app_services.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/app/app_shell.h"
#include "platform/os/window.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/control.h"
#include "platform/ui/scroll_container.h"

namespace {

// Parses the command line, starts the app shell with a hidden window and the game services on a
// save path of its own, then builds one chosen screen over the backdrop and writes a single PNG.
// Control runs straight down main: nothing is created until the whole command line has been
// accepted, and frames are stepped by hand after each change to the scene, so the picture shows
// whatever state those steps reached. The exit code is 0 on success, 1 when the shell, its window
// or the PNG save fails, and 2 for a bad command line.
constexpr const char* USAGE =
    "Usage: screen_shots [--shot out.png] [--size 1920x1080] [--mobile] [--lang en]\n"
    "                    [--what settings0|settings1|settings2|settings3|calibrator|guide] [--scroll px]\n"
    "Renders one of the settings screens offscreen to a PNG (default shot.png, settings0, en).\n";

// Returns the exit code instead of exiting, so main can report and stop in one return statement.
int usage_error(const std::string& what) {
    std::fprintf(stderr, "screen_shots: %s\n%s", what.c_str(), USAGE);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace qv;
    std::string shot = "shot.png", what = "settings0", lang = "en";
    int width = 1920, height = 1080;
    bool mobile = false;
    int scroll = 0;
    // Anything it does not know stops it before a file is written: a typing slip must not leave a
    // picture in the current folder.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        // Options listed here may read argv[++i] below without a bounds check, because the next
        // line rejects one that comes last. A new option with a value has to be added here too.
        const bool takes_value =
            a == "--shot" || a == "--size" || a == "--what" || a == "--lang" || a == "--scroll";
        if (takes_value && i + 1 >= argc) return usage_error(a + " needs a value");
        if (a == "--shot") {
            shot = argv[++i];
        } else if (a == "--size") {
            // Catches trailing text: "1280x720" converts two fields and passes, while "1280x720p"
            // also fills end, gives 3 and is refused.
            char end = 0;
            if (std::sscanf(argv[++i], "%dx%d%c", &width, &height, &end) != 2 || width <= 0 || height <= 0)
                return usage_error(std::string("bad size: ") + argv[i]);
        } else if (a == "--what") {
            what = argv[++i];
            bool known = false;
            // Keep this list in step with USAGE and the branches below; a name added only here
            // would yield a picture of the bare backdrop.
            for (const char* w : {"settings0", "settings1", "settings2", "settings3", "calibrator", "guide"})
                known = known || what == w;
            if (!known) return usage_error("unknown screen: " + what);
        } else if (a == "--lang") {
            lang = argv[++i];
        } else if (a == "--scroll") {
            scroll = std::atoi(argv[++i]);
        } else if (a == "--mobile") {
            mobile = true;
        } else {
            return usage_error("unknown argument: " + a);
        }
    }
    AppShellOptions options;
    options.title = "Quorvale screens";
    // --mobile changes the design size and the layout argument, not the window, whose pixels come
    // from --size alone.
    options.design_size = mobile ? Vec2{1280, 720} : Vec2{1920, 1080};
    options.aspect = ContentAspect::Keep;
    options.window_width = width;
    options.window_height = height;
    options.visible = false;
    auto app = AppShell::create(options);
    if (!app || !app->window()) return 1;
    SceneTree& tree = app->tree();
    GameDataOptions o = GameDataOptions::from_process();
    // Has to be set before install, which takes the options by move.
    o.save_path = "/tmp/quorvale_screen_shots/quorvale.cfg";  // never the player's save
    o.write_on_worker = false;
    if (mobile) o.user_args = {"--mobile-layout"};
    auto services = AppServices::install(tree, std::move(o));
    UiKit::install(tree, services.data());
    services.game_data->start();
    services.locale->set_language(lang, false);
    auto bg = std::make_unique<QuorvaleBackground>(services.data());
    bg->menu_mode = true;
    bg->set_anchors_preset(LayoutPreset::FullRect);
    tree.root()->add(std::move(bg));
    app->step_frames(2);

    if (what.rfind("settings", 0) == 0 || what == "calibrator") {
        auto* panel = tree.root()->add(std::make_unique<SettingsModal>(services.data()));
        panel->open();
        app->step_frames(40);
        // The last character picks the tab, so "settings2" gives '2' - '0' = 2. The calibrator is
        // opened from tab 0.
        const int tab = what == "calibrator" ? 0 : what.back() - '0';
        panel->press_tab(tab);
        app->step_frames(40);
        if (what == "calibrator") {
            panel->open_calibrator();
            app->step_frames(40);
        }
    } else if (what == "guide") {
        tree.root()->add(std::make_unique<TutorialModal>(services.data()));
        app->step_frames(40);
    }
    // Zero, negative or non-numeric values (atoi gives 0 for those) leave the page unscrolled.
    if (scroll > 0) {
        // The first scroll area on screen: the settings page or the guide's content.
        tree.root()->walk([&](Node& n) {
            if (auto* s = n.as<ScrollContainer>(); s && scroll > 0) {
                s->set_scroll_vertical(scroll);
                // Clearing scroll makes the test above fail for later nodes, so only the first
                // container visited moves.
                scroll = 0;
            }
        });
        app->step_frames(4);
    }
    app->step_frames(2);
    Image img = app->backend()->capture();
    if (!img.save_png(shot)) return 1;
    std::printf("%s: %d draw calls\n", shot.c_str(), app->backend()->last_draw_calls());
    return 0;
}
