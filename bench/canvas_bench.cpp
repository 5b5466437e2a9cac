// The play screen's load on the canvas renderer: 2,000 note-like items (a sprite and an antialiased
// ring each), 3 judgment lines of 49 points recorded every frame and 200 particles; notes either still
// or all scrolling. CPU per frame on the null backend, and whole frames on GL (offscreen; the software
// rasteriser here).
//
// The renderer it replaced transformed every vertex every frame. Measured on this scene on the shared
// 15-core build machine (2027-01-04), before that copy left this file:
//   null backend, still / scrolling:  old 2.22 / 2.25 ms CPU, 209k vertices;  now 0.26 / 0.25 ms, 1.5k
//   GL under Xvfb (software), real:   old 78 / 71 ms (26 / 22 ms CPU);  now 84 / 79 ms (18 / 19 ms CPU)
// A change that brings the null figures back towards the old ones has lost the caching.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

#include "platform/os/window.h"
#include "platform/render/canvas_layer.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/cpu_particles_2d.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/shader_material.h"
#include "platform/render/sprite2d.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

constexpr int NOTES = 2000;
constexpr int LINES = 3;
constexpr int POINTS = 49;

class Ring : public Node2D {
  protected:
    void _draw(DrawList& l) override {
        l.draw_arc({}, 18.0f, 0.0f, 2.0f * std::numbers::pi_v<float>, 25, {0.4f, 0.9f, 1.0f, 0.9f}, 2.0f,
                   true);
    }
};

class JudgmentLine : public Node2D {
  public:
    float phase = 0;

  protected:
    void _draw(DrawList& l) override {
        for (int i = 0; i < POINTS; ++i) _pts[i] = {i * 26.0f, 4.0f * std::sin(phase + i * 0.3f)};
        l.draw_polyline(_pts, {1.0f, 0.85f, 0.4f, 1.0f}, 3.0f, true);
    }

  private:
    Vec2 _pts[POINTS];
};

struct Scene {
    SceneTree tree;
    std::vector<Node2D*> notes;
    std::vector<JudgmentLine*> lines;
    Scene() {
        Image img(32, 32);
        img.fill({1, 1, 1, 1});
        auto tex = Texture::create_from_image(img);
        for (int i = 0; i < NOTES; ++i) {
            auto* n = tree.root()->make_child<Node2D>();
            n->set_position({static_cast<float>(i % 50) * 25.0f + 20.0f, static_cast<float>(i / 50) * 17.0f});
            auto* s = n->make_child<Sprite2D>();
            s->set_texture(tex);
            s->set_scale({0.8f, 0.8f});
            n->make_child<Ring>()->set_z_index(1);
            notes.push_back(n);
        }
        for (int i = 0; i < LINES; ++i) {
            auto* l = tree.root()->make_child<JudgmentLine>();
            l->set_position({0, 200.0f + 150.0f * i});
            l->set_z_index(2);
            lines.push_back(l);
        }
        auto* p = tree.root()->make_child<CpuParticles2D>();
        p->set_texture(tex);
        p->set_amount(200);
        p->set_lifetime(1.0);
        p->set_position({640, 360});
        p->set_initial_velocity(50, 200);
        p->set_spread(180);
        p->set_z_index(3);
        p->set_emitting(true);
        for (int i = 0; i < 90; ++i) tree.step(1.0 / 120.0);  // a full cloud of particles
    }
    void animate(int frame, bool scroll) {
        if (scroll)
            for (Node2D* n : notes) n->translate({0, frame % 2 ? 0.5f : -0.5f});
        for (JudgmentLine* l : lines) {
            l->phase = frame * 0.05f;
            l->queue_redraw();
        }
        tree.step(1.0 / 120.0);
    }
};

void run_null(benchmark::State& state) {
    Scene scene;
    CanvasRenderer renderer;
    NullBackend backend;
    const bool scroll = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        scene.animate(frame++, scroll);
        renderer.render(scene.tree.root(), 1280, 720, backend);
        benchmark::DoNotOptimize(backend.last_draw_calls());
    }
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["vertices"] = renderer.stats().vertices;
}

void BM_Play_Null(benchmark::State& state) {
    run_null(state);
}
BENCHMARK(BM_Play_Null)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The scene's own work alone (moves, particles, recording the lines), to read the renderer's share.
void BM_Play_SceneOnly(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) scene.animate(frame++, state.range(0) != 0);
}
BENCHMARK(BM_Play_SceneOnly)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::unique_ptr<Window> g_window;
std::unique_ptr<GlBackend> g_gl;

// The hidden 1280x720 window and its backend, opened by the first GL case and kept for the rest;
// false (and the case skipped) without GL 3.3.
bool gl_ready(benchmark::State& state) {
    if (!g_window) {
        WindowSettings ws;
        ws.width = 1280;
        ws.height = 720;
        ws.visible = false;
        ws.vsync = false;
        g_window = Window::create(ws);
        if (g_window) g_gl = std::make_unique<GlBackend>();
    }
    if (!g_gl || !g_gl->is_valid()) {
        state.SkipWithError("no GL 3.3");
        return false;
    }
    return true;
}

void run_gl(benchmark::State& state) {
    if (!gl_ready(state)) return;
    Scene scene;
    CanvasRenderer renderer;
    const bool scroll = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        scene.animate(frame++, scroll);
        renderer.render(scene.tree.root(), 1280, 720, *g_gl);
        g_gl->finish();
    }
    state.counters["draw_calls"] = g_gl->last_draw_calls();
}
void BM_Play_GL(benchmark::State& state) {
    run_gl(state);
}
BENCHMARK(BM_Play_GL)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three glass panels over the play scene reading the blurred screen at radii 3, 3 and 6.
class Panel : public Node2D {
  public:
    explicit Panel(Rect2 r) : _r(r) {}

  protected:
    void _draw(DrawList& l) override { l.draw_rect(_r, {1, 1, 1}); }

  private:
    Rect2 _r;
};

void BM_Glass_GL(benchmark::State& state) {
    if (!gl_ready(state)) return;
    Scene scene;
    auto glass = Shader::from_code(
        "glass", "vec4 shade(vec4 c) { return vec4(texture(u_screen_blur, screen_uv()).rgb, 1.0) * c; }");
    const float radii[3] = {3.0f, 3.0f, 6.0f};
    for (int i = 0; i < 3; ++i) {
        auto mat = std::make_shared<ShaderMaterial>(glass);
        mat->set_shader_parameter("blur_radius", radii[i]);
        auto* p = scene.tree.root()->make_child<Panel>(Rect2{100.0f + 380.0f * i, 100, 320, 400});
        p->set_material(mat);
        p->set_z_index(10);
    }
    CanvasRenderer renderer;
    int frame = 0;
    for (auto _ : state) {
        scene.animate(frame++, true);
        renderer.render(scene.tree.root(), 1280, 720, *g_gl);
        g_gl->finish();
    }
    state.counters["screen_copies"] = g_gl->last_screen_copies();
    state.counters["blurs"] = g_gl->last_screen_blurs();
}
BENCHMARK(BM_Glass_GL)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    qv::g_gl.reset();  // the backend goes before its context
    qv::g_window.reset();
    benchmark::Shutdown();
    return 0;
}
