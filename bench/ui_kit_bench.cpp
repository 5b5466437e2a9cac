// The UI kit's costs: building a screen of 60 kit controls with its first layout, one idle frame of
// that screen (process, tweens, layout and the renderer's CPU side), and one frame of the backdrop.
#include <benchmark/benchmark.h>

#include "game/data/settings_table.h"
#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/toggle_pill.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/io/resources.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/null/null_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/box_container.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {
namespace {

// The fixture for the benchmarks below. The tree takes ownership of the kit, so the raw kit
// pointer is valid only as long as the tree. The resource root is set first, before the Gui and
// the kit are created.
struct Bench {
    SceneTree tree;
    Gui* gui = nullptr;
    UiKit* kit = nullptr;
    Bench() {
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        gui = Gui::install(tree);
        gui->set_viewport_size({1920, 1080});
        UiKit::Options o;
        // Starts from the table's defaults on each call and forces glass on, so the result doesn't
        // depend on settings stored on the machine.
        o.settings = [] {
            Settings s = SettingsTable::read(SettingsTable::defaults());
            s.glass = true;
            return s;
        };
        // A silent sound callback and a fixed accent stand in for the audio and song services,
        // which this tree doesn't have.
        o.play_ui = [] {};
        o.song_accent = [] { return UiKit::CYAN; };
        kit = tree.add_service_of(std::make_unique<UiKit>(std::move(o)));
    }
};

// 60 controls: 4 glass panels, each with a heading, a glow line, 5 buttons, a segment control,
// 2 pills and 2 labels.
std::unique_ptr<Control> build_screen(UiKit& kit) {
    // The screen is built off the tree and handed to the caller, who adds it. Two columns put the
    // four panels in a 2 by 2 grid.
    auto screen = std::make_unique<GridContainer>();
    screen->set_columns(2);
    screen->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    const char* variants[5] = {"normal", "primary", "ghost", "danger", "chip"};
    for (int p = 0; p < 4; ++p) {
        auto panel = std::make_unique<PanelContainer>();
        panel->add_theme_stylebox_override("panel", kit.glass_style(UiKit::CYAN, 0.86f, 18));
        auto col = std::make_unique<VBoxContainer>();
        col->add(kit.label("设置 Settings", 26, UiKit::INK, true));
        kit.add_glow_line(col.get());
        for (const char* v : variants) col->add(kit.button(v, v, 50));
        auto seg = std::make_unique<SegmentControl>();
        seg->setup({{"60 FPS", Variant(60)}, {"120 FPS", Variant(120)}, {"144 FPS", Variant(144)}},
                   Variant(60));
        col->add(std::move(seg));
        // The first pill is set up with false and the second with true, so both states are on the
        // screen.
        for (int i = 0; i < 2; ++i) col->make_child<TogglePill>()->setup(i == 1, UiKit::CYAN);
        col->add(kit.micro_label("CAPTION"));
        col->add(kit.body_label("正文 body text"));
        panel->add(std::move(col));
        // The move leaves the local pointer empty, so the glass is added through the pointer that
        // add returns, with the panel already in the grid.
        PanelContainer* added = screen->add(std::move(panel));
        kit.add_liquid_glass(added, UiKit::CYAN, 18, 0.9f, 0);
    }
    return screen;
}

// Creating the controls, adding them and the first layout are timed; removing and destroying them
// is not. Each round takes its screen out again, so the tree doesn't grow and every layout sees
// one screen.
void BM_BuildScreenAndFirstLayout(benchmark::State& state) {
    Bench b;
    for (auto _ : state) {
        Control* screen = b.tree.root()->add(build_screen(*b.kit));
        b.gui->update_layout();
        benchmark::DoNotOptimize(screen->size());
        state.PauseTiming();
        std::unique_ptr<Node> gone = b.tree.root()->remove_child(screen);
        gone.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildScreenAndFirstLayout)->Unit(benchmark::kMicrosecond);

void BM_IdleScreenFrame(benchmark::State& state) {
    Bench b;
    b.tree.root()->add(build_screen(*b.kit));
    CanvasRenderer renderer;
    NullBackend backend;
    // Half a second of frames (30 / 60) and one render run untimed, so work done only on a new
    // screen's first frames stays out of the idle figure.
    for (int i = 0; i < 30; ++i) b.tree.step(1.0 / 60.0);
    renderer.render(b.tree.root(), 1920, 1080, backend);
    for (auto _ : state) {
        b.tree.step(1.0 / 60.0);
        renderer.render(b.tree.root(), 1920, 1080, backend);
    }
    // Taken once after the loop, from the renderer's stats as the last render left them.
    state.counters["draw_calls"] = renderer.stats().draw_calls;
}
BENCHMARK(BM_IdleScreenFrame)->Unit(benchmark::kMicrosecond);

void BM_BackdropFrame(benchmark::State& state) {
    Bench b;
    auto bg = std::make_unique<QuorvaleBackground>(GameDataParts());
    // Set before the move below, which empties bg. The argument picks the mode: 1 is menu mode, 0
    // is not.
    bg->menu_mode = state.range(0) == 1;
    b.tree.root()->add(std::move(bg));
    CanvasRenderer renderer;
    NullBackend backend;
    // Only the tree is stepped ahead of the loop; the renderer's first render falls into the first
    // timed frame.
    for (int i = 0; i < 5; ++i) b.tree.step(1.0 / 60.0);
    for (auto _ : state) {
        b.tree.step(1.0 / 60.0);
        renderer.render(b.tree.root(), 1920, 1080, backend);
    }
}
BENCHMARK(BM_BackdropFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
