#pragma once
// Builds the global services in their fixed start order and links them to each other, so main() and
// the tests start the same set the same way.
#include "game/data/game_data_options.h"
#include "game/data/platform_applier.h"
#include "game/services/game_data_parts.h"

namespace qv {

class SceneTree;
class AudioDirector;
class Haptics;
class Locale;
class LocalStore;
class TutorialService;

class AppServices {
  public:
    struct Started {
        GameData* game_data = nullptr;
        Locale* locale = nullptr;
        AudioDirector* audio_director = nullptr;
        Haptics* haptics = nullptr;
        LocalStore* local_store = nullptr;
        TutorialService* tutorial_service = nullptr;
        // The data service's parts, as the screens and views built next receive them.
        [[nodiscard]] GameDataParts data() const { return GameDataParts(game_data); }
    };
    // GameData first; the others read what it loaded.
    static Started install(SceneTree& tree, GameDataOptions options = GameDataOptions::from_process(),
                           PlatformApplier applier = {});
};

}  // namespace qv
