// The menu's CPU cost on a headless tree with 25 songs: an idle frame (process, layout and the
// recording of every queued drawing, the star map included) and a song change (re-theme, card and
// difficulty rebuild, rail re-tint and the next frame).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "game/screens/menu_screen.h"
#include "game/services/app_services.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/render/canvas_item.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"

namespace qv {
namespace {

struct Menu {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_menu_bench";
    std::unique_ptr<SceneTree> tree;
    Gui* gui = nullptr;
    GameData* data = nullptr;
    MenuScreen* menu = nullptr;

    Menu() {
        std::filesystem::create_directories(dir / "assets/chart");
        for (size_t i = 0; i < GameData::SONG_ORDER.size(); ++i)
            std::ofstream(dir / ("assets/chart/" + std::string(GameData::SONG_ORDER[i]) + ".json")) << format_text(
                R"({"title": "Song %d", "sector_name": "Nebula %d", "difficulties": {"EZ": {"level": 2, "notes": [{"t": 1}]}, "HD": {"level": 7, "notes": [{"t": 1}]}, "IN": {"level": 11, "notes": [{"t": 1}]}}})",
                static_cast<int>(i), static_cast<int>(i));
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        GameDataOptions o = GameDataOptions::from_process();
        o.resource_root = dir.string();
        o.save_path = (dir / "save.cfg").string();
        tree = std::make_unique<SceneTree>();
        gui = Gui::install(*tree);
        gui->set_viewport_size({1920, 1080});
        auto s = AppServices::install(*tree, std::move(o));
        UiKit::install(*tree);
        s.locale->set_language("en", false);
        data = s.game_data;
        auto host = std::make_unique<Control>("ScreenHost");
        host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        menu = tree->root()->add(std::move(host))->add(std::make_unique<MenuScreen>());
        for (int i = 0; i < 120; ++i) frame();
    }
    ~Menu() {
        tree.reset();
        std::filesystem::remove_all(dir);
    }
    void frame() {
        tree->step(1.0 / 60.0);
        gui->update_layout();
        tree->root()->walk([](Node& n) {
            if (auto* c = n.as<CanvasItem>(); c && c->is_visible()) c->update_draw_list();
        });
    }
};

void BM_MenuIdleFrame(benchmark::State& state) {
    LogCapture quiet;
    Menu m;
    for (auto _ : state) m.frame();
}
BENCHMARK(BM_MenuIdleFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

void BM_MenuSongChange(benchmark::State& state) {
    LogCapture quiet;
    Menu m;
    int next = 1;
    for (auto _ : state) {
        m.data->select_song(next);
        m.frame();
        next = (next + 1) % m.data->song_count();
    }
}
BENCHMARK(BM_MenuSongChange)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
