// The menu's CPU cost on a headless tree with 25 songs: an idle frame (process, layout and the
// recording of every queued drawing, the star map included) and a song change (re-theme, card and
// difficulty rebuild, rail re-tint and the next frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "game/data/song_order.h"
#include "game/screens/menu/menu_screen.h"
#include "game/services/app_services.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "game/ui_kit/ui_kit.h"
#include "gl_frame_probe.h"
#include "platform/audio/audio_server.h"
#include "platform/core/format.h"
#include "platform/core/log.h"
#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/canvas_item.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"

namespace qv {
namespace {

struct Menu {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_menu_bench";
    GlyphScratch scratch;  // what a renderer lends the lists it records
    GlyphCache glyphs;
    std::unique_ptr<SceneTree> tree;
    Gui* gui = nullptr;
    GameData* data = nullptr;
    MenuScreen* menu = nullptr;

    Menu() {
        std::filesystem::create_directories(dir / "assets/chart");
        for (size_t i = 0; i < SONG_ORDER.size(); ++i)
            std::ofstream(dir / ("assets/chart/" + std::string(SONG_ORDER[i]) + ".json")) << format_text(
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
        UiKit::install(*tree, s.data());
        s.locale->set_language("en", false);
        data = s.game_data;
        auto host = std::make_unique<Control>("ScreenHost");
        host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        menu = tree->root()->add(std::move(host))->add(std::make_unique<MenuScreen>(s.data()));
        for (int i = 0; i < 120; ++i) frame();
    }
    ~Menu() {
        tree.reset();
        std::filesystem::remove_all(dir);
    }
    void frame() {
        tree->step(1.0 / 60.0);
        gui->update_layout();
        tree->root()->walk([this](Node& n) {
            if (auto* c = n.as<CanvasItem>(); c && c->is_visible())
                c->update_draw_list(1.0f, true, {}, &scratch, &glyphs);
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
        m.data->catalogue().select_song(next);
        m.frame();
        next = (next + 1) % m.data->catalogue().song_count();
    }
}
BENCHMARK(BM_MenuSongChange)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The real menu on the packaged songs, covers and fonts, drawn on the GL backend in a hidden window
// (whatever driver the machine has): the main thread's CPU per idle frame for the step and the draw,
// the GPU's work waited for apart, the draw calls and the resident memory. Argument 0: a first run,
// the new-or-returning prompt (a glass panel over a dimmer) open over the menu; 1: a returning
// player, the menu alone.
void BM_MenuFrame_GL(benchmark::State& state) {
    LogCapture quiet;
    bench::GlFrameProbe gl;
    if (!gl.open(state, 1920, 1080)) return;
    GlBackend& backend = *gl.backend;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qv_menu_bench_gl";
    std::filesystem::create_directories(dir);
    setenv("XDG_DATA_HOME", dir.c_str(), 1);
    Resources::set_root(QV_TEST_RESOURCE_DIR);
    AudioServer::Options ao;
    ao.open_device = false;
    AudioServer audio(ao);
    auto tree = std::make_unique<SceneTree>();
    Gui* gui = Gui::install(*tree);
    gui->set_viewport_size({1920, 1080});
    GameDataOptions o;
    o.resource_root = QV_TEST_RESOURCE_DIR;
    o.save_path = (dir / "quorvale.cfg").string();
    o.env = [](std::string_view) { return std::string(); };
    auto s = AppServices::install(*tree, std::move(o));
    UiKit::install(*tree, s.data());
    s.locale->set_language("en", false);
    s.game_data->start();
    if (state.range(0) == 1) s.tutorial_service->skip_as_returning();
    auto host = std::make_unique<Control>("ScreenHost");
    host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    tree->root()->add(std::move(host))->add(std::make_unique<MenuScreen>(s.data()));
    CanvasRenderer renderer;
    renderer.set_still_caching(true);  // as the game draws,
    backend.set_draw_to_window(true);  // into the window it shows
    float out[2 * 800];
    for (int i = 0; i < 120; ++i) {
        tree->step(1.0 / 60.0);
        renderer.render(tree->root(), 1920, 1080, backend);
        backend.finish();
        audio.mix(out, 800);
        audio.poll();
    }
    double cpu = 0.0, peak_rss = 0.0, tstep = 0, tbuild = 0, tgl = 0;
    int64_t frames = 0;
    std::vector<double> per_frame;  // for the median: a loaded machine makes the mean jumpy
    per_frame.reserve(1 << 16);
    for (auto _ : state) {
        const double c0 = bench::thread_cpu_ms();
        tree->step(1.0 / 60.0);
        const double c1 = bench::thread_cpu_ms();
        renderer.build(tree->root(), 1920, 1080);
        const double c2 = bench::thread_cpu_ms();
        backend.render(renderer.frame());
        const double c3 = bench::thread_cpu_ms();
        cpu += c3 - c0;
        if (per_frame.size() < per_frame.capacity()) per_frame.push_back(c3 - c0);
        tstep += c1 - c0, tbuild += c2 - c1, tgl += c3 - c2;
        ++frames;
        state.PauseTiming();
        backend.finish();
        audio.mix(out, 800);
        audio.poll();
        peak_rss = std::max(peak_rss, bench::resident_mb());
        state.ResumeTiming();
    }
    state.counters["main_cpu_ms"] = cpu / std::max<int64_t>(frames, 1);
    state.counters["main_cpu_p50_ms"] = bench::median_of(std::move(per_frame));
    state.counters["draw_calls"] = backend.last_draw_calls();
    // Triangles the frame hands the driver, which sets each up on the main thread.
    double triangles = 0;
    for (const RenderBatch& b : renderer.frame().batches)
        triangles += static_cast<double>(b.index_count / 3) * std::max<uint32_t>(b.instance_count, 1);
    state.counters["triangles"] = triangles;
    // The shares of the step, the renderer's frame building and the backend's GL calls.
    state.counters["step_ms"] = tstep / std::max<int64_t>(frames, 1);
    state.counters["build_ms"] = tbuild / std::max<int64_t>(frames, 1);
    state.counters["gl_ms"] = tgl / std::max<int64_t>(frames, 1);
    state.counters["redraws"] = renderer.stats().redraws;
    state.counters["items"] = renderer.stats().items;
    state.counters["resident_mb"] = peak_rss;
    state.counters["screen_blurs"] = backend.last_screen_blurs();
    // Still runs laid from their pictures, and those drawn again in the last frame.
    state.counters["pictures"] = renderer.stats().pictures;
    state.counters["picture_redraws"] = renderer.stats().picture_redraws;
    tree.reset();
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_MenuFrame_GL)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
