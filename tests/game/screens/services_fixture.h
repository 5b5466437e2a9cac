#pragma once
// One launch of the game's services over an in-memory user folder that outlives it, so a second
// launch reads what the first one stored.
#include <memory>
#include <string>

#include "game/data/game_data_options.h"
#include "game/services/app_services.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "platform/core/log.h"
#include "support/memory_file_system.h"
#include "tests/game/screens/overlay_fixture.h"

namespace qv::test {

struct UserFolder {
    MemoryFileSystem fs;
    LogCapture quiet;  // a missing catalogue and save are expected
    UserFolder() {
        fs.install_as_current();
        fs.put("/res/assets/chart/quorvale_drift.json", R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}})");
    }
    static GameDataOptions options() {
        GameDataOptions o;
        o.resource_root = "/res";
        o.save_path = "/user/quorvale.cfg";
        o.env = [](std::string_view) { return std::string(); };
        o.today = [] { return std::string("2026-12-31"); };
        return o;
    }
};

struct Launch : OverlayHarness {
    AppServices::Started s;
    explicit Launch(Vec2 viewport = {1920, 1080}) : OverlayHarness(viewport) {
        s = AppServices::install(tree, UserFolder::options());
        frames(1);
    }
    ~Launch() {
        if (s.local_store) s.local_store->flush();
    }
};

}  // namespace qv::test
