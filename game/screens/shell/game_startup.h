#pragma once
// The start-up order of the game, written once for the executable and the tools that launch the
// game as it launches:
//   1. the services (the data service first; it applies the display settings through `applier`),
//   2. the text service follows the system language,
//   3. the UI kit (after the text service: it reads the settings and builds the theme),
//   4. the data service starts (the catalogue loads),
//   5. the main scene is built with what it reads of the window; it makes the field context its
//      plays share and points it at the services (FieldWiring).
// Checks that may stop the launch (the resource folder, the catalogue) sit between the steps, in the
// caller: the game reports them, a tool need not.
#include <string>

#include "game/data/game_data_options.h"
#include "game/data/platform_applier.h"
#include "game/screens/shell/main_display.h"
#include "game/services/app_services.h"

namespace qv {

class SceneTree;
class Window;

class GameStartup {
  public:
    // Steps 1 to 4.
    static AppServices::Started start_services(SceneTree& tree, GameDataOptions options,
                                               PlatformApplier applier = {});
    // What the main scene reads of `window`; without one (headless), a 1920 x 1080 view and nothing else.
    [[nodiscard]] static MainDisplay display_of(Window* window);
    // Step 5: the main scene, built now and again on each reload, with the data service's parts; it
    // shows `startup_failure` when a check before it failed.
    static void open_main_scene(SceneTree& tree, GameDataParts data, MainDisplay display,
                                std::string startup_failure = {});
};

}  // namespace qv
