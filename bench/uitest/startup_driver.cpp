// The automation driver of the timing build: waits for the first frame in which the menu can be used
// (no change running, no splash, no start-up overlay, no wizard), prints the start-up log and the
// time since process start, and ends the program after that frame has been drawn.
// QV_UITEST_UNTIL=menu stops at the first frame with the menu current, overlays or not.
#include <cstdio>
#include <memory>
#include <string>

#include "game/screens/shell/main.h"
#include "game/screens/shell/uitest_registry.h"
#include "game/services/boot_guard.h"
#include "platform/core/ticks.h"
#include "platform/os/os.h"
#include "platform/render/canvas_layer.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

class StartupDriver : public Node {
  public:
    StartupDriver() : Node("UitestDriver") {}

  protected:
    void _process(double) override {
        auto* main = dynamic_cast<Main*>(parent());
        if (!main || _done) return;
        ++_frames;
        const bool menu = main->current_kind() == Main::ScreenKind::Menu && !main->busy();
        const bool overlays_clear = !main->splash() && !main->first_run() && main->guardian_layer() &&
                                    main->guardian_layer()->child_count() == 0;
        const bool menu_only = OS::get_environment("QV_UITEST_UNTIL") == "menu";
        if (!menu || (!menu_only && !overlays_clear)) return;
        _done = true;
        for (const std::string& line : BootGuard::lines()) std::printf("boot: %s\n", line.c_str());
        std::printf("uitest: interactive menu at %lld ms since process start, frame %d of the scene\n",
                    static_cast<long long>(ticks_msec()), _frames);
        std::fflush(stdout);
        if (tree()) tree()->quit();  // the frame still draws before the loop ends
    }

  private:
    int _frames = 0;
    bool _done = false;
};

const UitestRegistry::Entry registered{std::string(Main::UITEST_DRIVER),
                                       [] { return std::make_unique<StartupDriver>(); }};

}  // namespace
}  // namespace qv
