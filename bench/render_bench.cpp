// A frame of 2,000 sprites and 200 polylines: CPU time to build the batched frame (null backend)
// and the whole frame on GL (offscreen, software rasteriser), with draw calls and vertices.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "gl_frame_probe.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/sprite2d.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

constexpr int SPRITES = 2000;
constexpr int POLYLINES = 200;
constexpr int POINTS = 49;

// A polyline whose shape depends on phase. Changing phase alone doesn't re-record it; the caller
// must also queue a redraw, as Scene::animate does.
class Wave : public Node2D {
  public:
    float phase = 0;

  protected:
    void _draw(DrawList& l) override {
        // The 49 points span x from 0 to 960 and swing at most 30 either side of the node; at
        // phase 0, point 1 lies at (20, 8.9).
        for (int i = 0; i < POINTS; ++i) _pts[i] = {i * 20.0f, 30.0f * std::sin(phase + i * 0.3f)};
        l.draw_polyline(_pts, {0.4f, 0.9f, 1.0f, 0.8f}, 3.0f, true);
    }

  private:
    // Kept in the node so that re-recording needs no new point buffer.
    Vec2 _pts[POINTS];
};

// The nodes are children of the tree's root; the two vectors only hold plain pointers for animate,
// so they are valid no longer than the tree.
struct Scene {
    SceneTree tree;
    std::vector<Sprite2D*> sprites;
    std::vector<Wave*> waves;
    // textures must be at least 1, since it is the divisor in i % textures.
    explicit Scene(int textures) {
        std::vector<std::shared_ptr<Texture>> tex;
        for (int t = 0; t < textures; ++t) {
            Image img(32, 32);
            // Every texture has the same white pixels, so runs with different counts differ in
            // texture switches, not in image content.
            img.fill({1, 1, 1, 1});
            tex.push_back(Texture::create_from_image(img));
        }
        for (int i = 0; i < SPRITES; ++i) {
            auto* s = tree.root()->make_child<Sprite2D>();
            s->set_texture(tex[i % textures]);
            // The integer division picks the row, 64 sprites to each: sprite 1999 is in column 15,
            // row 31, at (300, 682).
            s->set_position({static_cast<float>(i % 64) * 20.0f, static_cast<float>(i / 64) * 22.0f});
            s->set_z_index(i % textures);  // grouped by texture through z, as layered notes are
            sprites.push_back(s);
        }
        for (int i = 0; i < POLYLINES; ++i) {
            auto* w = tree.root()->make_child<Wave>();
            w->set_position({0, static_cast<float>(i) * 3.5f});
            // One above the highest sprite z, textures - 1, so the polylines come after all
            // sprites and don't split their texture groups.
            w->set_z_index(textures);
            waves.push_back(w);
        }
    }
    // One frame's changes: every sprite moves (no redraw needed), every polyline is re-recorded.
    void animate(int frame) {
        // Even frames move left by 1 and odd frames move back, so positions change every frame
        // without drifting however long the run.
        for (size_t i = 0; i < sprites.size(); ++i)
            sprites[i]->set_position(sprites[i]->position() + Vec2{frame % 2 ? 1.0f : -1.0f, 0});
        for (Wave* w : waves) {
            w->phase = frame * 0.1f;
            w->queue_redraw();
        }
    }
};

void BM_FrameBuild_Null(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    CanvasRenderer renderer;
    NullBackend backend;
    int frame = 0;
    for (auto _ : state) {
        // Inside the timed loop, so moving the nodes and queueing the redraws count towards the
        // frame.
        scene.animate(frame++);
        renderer.render(scene.tree.root(), 1280, 720, backend);
        benchmark::DoNotOptimize(backend.last_draw_calls());
    }
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["vertices"] = renderer.stats().vertices;
}
BENCHMARK(BM_FrameBuild_Null)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Only the build (the null backend's copy excluded), polylines retained: the steady-state cost.
void BM_FrameBuild_Retained(benchmark::State& state) {
    // animate is never called here, so the benchmark itself requests no redraw between passes.
    Scene scene(1);
    CanvasRenderer renderer;
    for (auto _ : state) {
        renderer.build(scene.tree.root(), 1280, 720);
        benchmark::DoNotOptimize(renderer.stats().draw_calls);
    }
    state.counters["draw_calls"] = renderer.stats().draw_calls;
}
BENCHMARK(BM_FrameBuild_Retained)->Unit(benchmark::kMillisecond);

void BM_Frame_GL(benchmark::State& state) {
    // Declared before the scene and renderer, so it is destroyed after them and the backend
    // outlives both.
    bench::GlFrameProbe gl;
    // Must succeed before gl.backend is dereferenced below.
    if (!gl.open(state, 1280, 720)) return;
    GlBackend& backend = *gl.backend;
    Scene scene(static_cast<int>(state.range(0)));
    CanvasRenderer renderer;
    int frame = 0;
    for (auto _ : state) {
        scene.animate(frame++);
        renderer.render(scene.tree.root(), 1280, 720, backend);
        backend.finish();
    }
    state.counters["draw_calls"] = backend.last_draw_calls();
}
// Wall-clock time is used because a software rasteriser can work on other threads, which the main
// thread's CPU time would miss.
BENCHMARK(BM_Frame_GL)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
