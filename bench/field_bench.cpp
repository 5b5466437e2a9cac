// One frame of the play field's views: 2,000 live note views on three line slots, the three judgment
// lines and the hit effects layer holding about 200 particles. Measured: every view's per-frame
// update (note update_visual, line update_visual, effects update and the particles' step), alone and
// with the renderer's CPU side (recording the draw lists that changed and building the frame).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "game/data/palette.h"
#include "game/field/field_context.h"
#include "game/field/fx_layer.h"
#include "game/field/judgment_line.h"
#include "game/field/note_node.h"
#include "gl_frame_probe.h"
#include "platform/io/resources.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/null/null_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/text/font_file.h"

namespace qv {
namespace {

constexpr int NOTES = 2000;
constexpr double WINDOW = 1.2;  // note times spread over this many seconds; the clock loops over it
constexpr double DT = 1.0 / 60.0;

struct Field {
    FieldContext field;                             // outlives the tree and its views
    FxLayer::Env fx_env = FxLayer::resource_env();  // likewise
    SceneTree tree;
    std::vector<NoteNode*> notes;
    std::vector<double> curves{0.0, 40.0, 0.0};
    std::array<JudgmentLine*, 3> lines{};
    FxLayer* fx = nullptr;
    int frame = 0;
    std::shared_ptr<Font> font;

    Field() {
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        font = FontFile::load(std::make_shared<FontLibrary>(),
                              std::string(QV_TEST_RESOURCE_DIR) + "/assets/fonts/Rajdhani-Regular.ttf");
        field.env.key_font = [this] { return font; };
        field.env.clock = [this] { return frame * DT; };
        fx_env.request = [](std::span<const std::string>) {};
        fx_env.fx_scale = [] { return 1.0; };
        fx_env.seed = [] { return uint64_t{5}; };
        fx_env.texture = [](std::string_view p) -> std::shared_ptr<Texture> {
            static std::map<std::string, std::shared_ptr<Texture>, std::less<>> loaded;
            if (auto it = loaded.find(p); it != loaded.end()) return it->second;
            const auto full = Resources::path_of(p);
            auto t = full && Resources::exists(p) ? Texture::load_png(*full, true) : nullptr;
            loaded.emplace(std::string(p), t);
            return t;
        };
        field.prebake(NoteStyle::Standard);
        auto* root = tree.root()->make_child<Node2D>("LineRoot");
        root->set_position({960, 760});
        std::array<Node2D*, 3> holders{};
        for (int i = 0; i < 3; ++i) {
            holders[i] = root->make_child<Node2D>();
            holders[i]->set_position({0, -120.0f + 120.0f * i});
            lines[i] = holders[i]->add(std::make_unique<JudgmentLine>(field));
            lines[i]->set_bpm(150);
        }
        // A play's mix: mostly taps, then drags, flicks, holds, pulses and a few traces.
        for (int i = 0; i < NOTES; ++i) {
            ChartNote n;
            const int r = i % 100;
            n.kind = r < 70   ? NoteKind::Tap
                     : r < 80 ? NoteKind::Drag
                     : r < 90 ? NoteKind::Flick
                     : r < 95 ? NoteKind::Hold
                     : r < 98 ? NoteKind::Pulse
                              : NoteKind::Trace;
            n.t = WINDOW * (i + 0.5) / NOTES;
            n.lane = -0.8 + 0.2 * (i * 7 % 9);
            n.dur = n.kind == NoteKind::Hold || n.kind == NoteKind::Trace ? 0.6 : 0.0;
            if (n.kind == NoteKind::Trace) n.path = {{-200, 0}, {-60, -80}, {80, 20}, {220, -40}};
            auto* v = holders[i % 3]->add(std::make_unique<NoteNode>(field));
            v->configure(n, 1.0, 600);
            v->set_line_half(560);
            notes.push_back(v);
        }
        fx = root->add(std::make_unique<FxLayer>(fx_env));
        for (NoteNode* v : notes) {
            items.emplace_back(v, nullptr);
            gather(v);
        }
        for (JudgmentLine* l : lines) {
            items.emplace_back(l, nullptr);
            gather(l);
        }
        items.emplace_back(fx, nullptr);
        gather(fx);
        for (int i = 0; i < 120; ++i) {  // settle: a steady cloud of particles
            step();
            (void)record();
        }
    }
    void step() {
        ++frame;
        const double now = std::fmod(frame * DT, WINDOW) + 0.3;
        for (NoteNode* v : notes)
            v->update_visual(now, curves[static_cast<size_t>(v->lane_x) % 3 == 0 ? 0 : 1], DT);
        for (JudgmentLine* l : lines) l->update_visual(DT, 0.8);
        if (frame % 2 == 0)
            fx->burst({800.0f + 40 * (frame % 9), 700}, palette::CYAN, 12, 1.0, frame / 2 % 3);
        fx->trail_dot({900.0f + 10 * (frame % 5), 700}, Color{0.3f, 1, 0.7f, 1});
        fx->update(DT);
        tree.step(DT);  // the emitters' particles
    }
    // Every drawn item of the field with its drawn parent, for recording the draw lists that asked
    // for it, as the renderer's walk would (with what it lends the lists).
    std::vector<std::pair<CanvasItem*, CanvasItem*>> items;
    GlyphScratch scratch;
    GlyphCache glyphs;
    void gather(CanvasItem* parent) {
        for (const auto& c : parent->children())
            if (auto* ci = dynamic_cast<CanvasItem*>(c.get())) {
                items.emplace_back(ci, parent);
                gather(ci);
            }
    }
    int record() {
        int n = 0;
        for (auto [ci, parent] : items) {
            if (!ci->is_visible() || (parent && !parent->is_visible())) continue;
            n += ci->is_redraw_queued();
            (void)ci->update_draw_list(1.0f, true, {}, &scratch, &glyphs);
        }
        return n;
    }
    [[nodiscard]] int particles() const {
        int n = 0;
        for (int g = 0; g < 3; ++g)
            for (int i = 0; i < FxLayer::EMITTERS_PER_GRADE; ++i) n += fx->emitter(g, i)->active_count();
        return n + static_cast<int>(fx->trails().size());
    }
};

// 0: the views' per-frame update alone; 1: plus recording every draw list that changed (what the
// views cost per frame); 2: plus the renderer building the whole frame on the CPU (items, sorting,
// instancing, vertices), which is the platform's share.
void BM_FieldFrame(benchmark::State& state) {
    Field field;
    CanvasRenderer renderer;
    const int64_t mode = state.range(0);
    int64_t recorded = 0, frames = 0, kept = 0, moved = 0;
    for (auto _ : state) {
        field.step();
        if (mode == 1) recorded += field.record();
        if (mode == 2) {
            renderer.build(field.tree.root(), 1920, 1080);
            kept += renderer.stats().kept;
            moved += renderer.stats().moved;
        }
        ++frames;
        benchmark::ClobberMemory();
    }
    state.counters["particles"] = field.particles();
    int visible = 0;
    for (auto [ci, parent] : field.items) visible += ci->is_visible() && (!parent || parent->is_visible());
    state.counters["visible_items"] = visible;
    if (mode == 1)
        state.counters["recorded_per_frame"] = static_cast<double>(recorded) / std::max<int64_t>(frames, 1);
    if (mode == 2) {
        state.counters["draw_calls"] = renderer.stats().draw_calls;
        state.counters["instanced"] = renderer.stats().instanced;
        state.counters["redraws"] = renderer.stats().redraws;
        state.counters["kept_per_frame"] = static_cast<double>(kept) / std::max<int64_t>(frames, 1);
        state.counters["moved_per_frame"] = static_cast<double>(moved) / std::max<int64_t>(frames, 1);
        state.counters["vertices"] = renderer.stats().vertices;
    }
}
BENCHMARK(BM_FieldFrame)->ArgName("stage")->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
// Stage 2 over a fixed 144 frames (two loops of the clock), for counting instructions under a
// profiler: the same frames every run, whatever the machine's speed.
BENCHMARK(BM_FieldFrame)
    ->Name("BM_FieldFrame_Counted")
    ->ArgName("stage")
    ->Arg(2)
    ->Iterations(144)
    ->Unit(benchmark::kMillisecond);

// Stage 2 drawn on the GL backend (an off-screen window on whatever driver the machine has): the
// main thread's CPU per frame for the views' update, the frame's building and its GL calls, the
// GPU's work waited for apart.
void BM_FieldFrame_GL(benchmark::State& state) {
    bench::GlFrameProbe gl;
    if (!gl.open(state, 1920, 1080)) return;
    Field field;
    CanvasRenderer renderer;
    std::vector<double> per_frame;
    per_frame.reserve(1 << 14);
    for (auto _ : state) {
        const double c0 = bench::thread_cpu_ms();
        field.step();
        renderer.render(field.tree.root(), 1920, 1080, *gl.backend);
        per_frame.push_back(bench::thread_cpu_ms() - c0);
        state.PauseTiming();
        gl.backend->finish();
        // QV_FIELD_SHOT=file.png keeps the 5th frame for a look, the same frame from build to build.
        if (per_frame.size() == 5)
            if (const char* shot = std::getenv("QV_FIELD_SHOT")) (void)gl.backend->save_screenshot(shot);
        state.ResumeTiming();
    }
    state.counters["main_cpu_p50_ms"] = bench::median_of(std::move(per_frame));
    state.counters["draw_calls"] = gl.backend->last_draw_calls();
    state.counters["vertices"] = renderer.stats().vertices;
}
BENCHMARK(BM_FieldFrame_GL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
