// The play screen's load, side by side on the same scene: today's canvas renderer (kept here as it
// was, transforming every vertex every frame) and the caching one. 2,000 note-like items (a sprite
// and an antialiased ring each), 3 judgment lines of 49 points recorded every frame and 200
// particles; notes either still or all scrolling. CPU per frame on the null backend, and whole
// frames on GL (offscreen; the software rasteriser here).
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

namespace legacy {
using namespace qv;
struct LegacyStats { int draw_calls = 0, items = 0, redraws = 0, vertices = 0, indices = 0; };
class LegacyCanvasRenderer {
  public:
    // Builds the frame for `root` at the given pixel size (does not draw).
    void build(Node* root, int width, int height);
    // build() then backend.render().
    void render(Node* root, int width, int height, RenderBackend& backend);


    void set_clear_color(Color c) { _clear = c; }
    void set_time(double seconds) { _time = seconds; }
    [[nodiscard]] const LegacyStats& stats() const { return _stats; }
    [[nodiscard]] FrameData frame() const;
    [[nodiscard]] std::span<const RenderBatch> batches() const { return _batches; }
    [[nodiscard]] std::span<const Vertex> vertices() const { return _vertices; }

  private:
    struct Entry {
        CanvasItem* item;
        Transform2D xform;  // local -> window pixels
        Color modulate;     // inherited modulate * self_modulate
        std::optional<ClipRect> clip;
        TextureFilter filter;
        int z;
        uint32_t order;
    };
    struct LayerEntry {
        int layer;
        uint32_t order;
        CanvasLayer* node;  // null = base canvas
        Transform2D base;   // layer space -> window pixels
        std::vector<Entry> items;
    };
    void collect_children(Node* node, size_t layer, Transform2D xf, Color modulate,
                          const std::optional<ClipRect>& clip, TextureFilter filter, int z, bool behind);
    void collect_node(Node* node, size_t layer, Transform2D xf, Color modulate,
                      const std::optional<ClipRect>& clip, TextureFilter filter, int z);
    void collect_item(CanvasItem* item, size_t layer, Transform2D parent_xf, Color modulate,
                      const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z);
    size_t add_layer(int layer, CanvasLayer* node, const Transform2D& base);
    void emit(const Entry& e);

    std::vector<LayerEntry> _layers;
    size_t _layer_count = 0;
    std::vector<size_t> _layer_order;
    std::vector<Vertex> _vertices;
    std::vector<uint32_t> _indices;
    std::vector<RenderBatch> _batches;
    LegacyStats _stats;
    Color _clear{0.0f, 0.0f, 0.0f, 1.0f};
    double _time = 0.0;
    int _width = 0, _height = 0;
    uint32_t _order = 0;
};


namespace {
std::optional<ClipRect> intersect_clip(const std::optional<ClipRect>& a, const Rect2& r) {
    const int x0 = static_cast<int>(std::floor(r.position.x)),
              y0 = static_cast<int>(std::floor(r.position.y));
    const int x1 = static_cast<int>(std::ceil(r.end().x)), y1 = static_cast<int>(std::ceil(r.end().y));
    ClipRect c{x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    if (!a) return c;
    const int ax1 = std::max(a->x + a->w, a->x), ay1 = std::max(a->y + a->h, a->y);
    const int nx0 = std::max(a->x, c.x), ny0 = std::max(a->y, c.y);
    const int nx1 = std::min(ax1, c.x + c.w), ny1 = std::min(ay1, c.y + c.h);
    return ClipRect{nx0, ny0, std::max(0, nx1 - nx0), std::max(0, ny1 - ny0)};
}
}  // namespace

size_t LegacyCanvasRenderer::add_layer(int layer, CanvasLayer* node, const Transform2D& base) {
    if (_layer_count == _layers.size()) _layers.emplace_back();
    LayerEntry& e = _layers[_layer_count];
    e.layer = layer;
    e.order = _order++;
    e.node = node;
    e.base = base;
    e.items.clear();  // keeps its capacity: a steady scene allocates nothing
    return _layer_count++;
}

void LegacyCanvasRenderer::collect_node(Node* node, size_t layer, Transform2D xf, Color modulate,
                                  const std::optional<ClipRect>& clip, TextureFilter filter, int z) {
    if (auto* cl = dynamic_cast<CanvasLayer*>(node)) {
        if (!cl->is_visible()) return;
        const Transform2D base = CanvasItem::screen_transform() * cl->transform();
        const size_t l = add_layer(cl->layer(), cl, base);
        collect_children(cl, l, base, {}, std::nullopt, TextureFilter::Linear, 0, false);
    } else if (auto* item = dynamic_cast<CanvasItem*>(node)) {
        collect_item(item, layer, xf, modulate, clip, filter, z);
    } else {
        // A plain node breaks the item chain: its items are placed in the layer's space. (By value:
        // a layer met below may grow _layers.)
        const Transform2D base = _layers[layer].base;
        collect_children(node, layer, base, {}, std::nullopt, TextureFilter::Linear, 0, false);
    }
}

void LegacyCanvasRenderer::collect_children(Node* node, size_t layer, Transform2D xf, Color modulate,
                                      const std::optional<ClipRect>& clip, TextureFilter filter, int z,
                                      bool behind) {
    for (const auto& child : node->children()) {
        Node* c = child.get();
        auto* ci = dynamic_cast<CanvasItem*>(c);
        const bool is_behind = ci && ci->is_show_behind_parent();
        if (is_behind != behind) continue;
        collect_node(c, layer, xf, modulate, clip, filter, z);
    }
}

void LegacyCanvasRenderer::collect_item(CanvasItem* item, size_t layer, Transform2D parent_xf, Color modulate,
                                  const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z) {
    if (!item->is_visible() || item->is_queued_for_deletion()) return;
    const Transform2D xf = parent_xf * item->get_transform();
    const Color mod = modulate * item->modulate();
    const int z = std::clamp(item->is_z_relative() ? parent_z + item->z_index() : item->z_index(),
                             CanvasItem::Z_MIN, CanvasItem::Z_MAX);
    const TextureFilter f =
        item->texture_filter() == TextureFilter::Inherit ? filter : item->texture_filter();
    std::optional<ClipRect> own_clip = clip;
    if (item->clip_rect()) own_clip = intersect_clip(clip, xf.xform_rect(*item->clip_rect()));

    // Children drawn behind their parent come first, then the item, then the rest of its children.
    collect_children(item, layer, xf, mod, own_clip, f, z, true);
    _layers[layer].items.push_back({item, xf, mod * item->self_modulate(), own_clip, f, z, _order++});
    collect_children(item, layer, xf, mod, own_clip, f, z, false);
}

void LegacyCanvasRenderer::emit(const Entry& e) {
    if (e.item->is_redraw_queued()) ++_stats.redraws;
    const DrawList& list = e.item->update_draw_list();
    if (list.is_empty()) return;
    if (e.clip && (e.clip->w <= 0 || e.clip->h <= 0)) return;  // clipped away entirely
    ++_stats.items;
    const uint32_t vbase = static_cast<uint32_t>(_vertices.size());
    const Color m = e.modulate;
    const bool identity_color = m == Color{};
    for (const Vertex& v : list.vertices())
        _vertices.push_back({e.xform.xform(v.position), v.uv, identity_color ? v.color : v.color * m});
    const ShaderMaterial* mat = e.item->material().get();
    if (mat && !mat->shader()) mat = nullptr;
    for (const DrawList::Command& cmd : list.commands()) {
        if (cmd.index_count == 0) continue;
        RenderBatch b;
        b.texture = cmd.texture.get();
        b.material = mat;
        b.blend = e.item->blend_mode();
        // Untextured runs ignore the filter, so they still merge with their neighbours.
        b.filter = b.texture ? (e.filter == TextureFilter::Inherit ? TextureFilter::Linear : e.filter)
                             : TextureFilter::Linear;
        b.clip = e.clip;
        b.first_index = static_cast<uint32_t>(_indices.size());
        if (_batches.empty() || !_batches.back().same_state(b)) _batches.push_back(b);
        const auto idx = list.indices().subspan(cmd.first_index, cmd.index_count);
        for (uint32_t i : idx) _indices.push_back(vbase + i);
        _batches.back().index_count += cmd.index_count;
    }
}

void LegacyCanvasRenderer::build(Node* root, int width, int height) {
    _width = width;
    _height = height;
    _stats = {};
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    _layer_count = 0;
    _order = 0;
    if (root) {
        const size_t base = add_layer(0, nullptr, CanvasItem::screen_transform());
        const Transform2D xf = _layers[base].base;
        collect_children(root, base, xf, {}, std::nullopt, TextureFilter::Linear, 0, false);
    }
    _layer_order.clear();
    for (size_t i = 0; i < _layer_count; ++i) _layer_order.push_back(i);
    std::stable_sort(_layer_order.begin(), _layer_order.end(),
                     [this](size_t a, size_t b) { return _layers[a].layer < _layers[b].layer; });
    for (size_t li : _layer_order) {
        auto& items = _layers[li].items;
        std::stable_sort(items.begin(), items.end(),
                         [](const Entry& a, const Entry& b) { return a.z < b.z; });
        for (const Entry& e : items) emit(e);
    }
    _stats.draw_calls = static_cast<int>(_batches.size());
    _stats.vertices = static_cast<int>(_vertices.size());
    _stats.indices = static_cast<int>(_indices.size());
}

FrameData LegacyCanvasRenderer::frame() const {
    FrameData f;
    f.width = _width;
    f.height = _height;
    f.clear_color = _clear;
    f.time = _time;
    f.vertices = _vertices;
    f.indices = _indices;
    f.batches = _batches;
    return f;
}

void LegacyCanvasRenderer::render(Node* root, int width, int height, RenderBackend& backend) {
    build(root, width, height);
    backend.render(frame());
}

}  // namespace legacy

namespace qv {
namespace {

constexpr int NOTES = 2000;
constexpr int LINES = 3;
constexpr int POINTS = 49;

class Ring : public Node2D {
  protected:
    void _draw(DrawList& l) override {
        l.draw_arc({}, 18.0f, 0.0f, 2.0f * std::numbers::pi_v<float>, 25, {0.4f, 0.9f, 1.0f, 0.9f}, 2.0f, true);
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

template <class Renderer>
void run_null(benchmark::State& state) {
    Scene scene;
    Renderer renderer;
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

void BM_Play_Null_Today(benchmark::State& state) {
    run_null<legacy::LegacyCanvasRenderer>(state);
}
void BM_Play_Null_Cached(benchmark::State& state) {
    run_null<CanvasRenderer>(state);
}
BENCHMARK(BM_Play_Null_Today)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Play_Null_Cached)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The scene's own work alone (moves, particles, recording the lines), to read the renderer's share.
void BM_Play_SceneOnly(benchmark::State& state) {
    Scene scene;
    int frame = 0;
    for (auto _ : state) scene.animate(frame++, state.range(0) != 0);
}
BENCHMARK(BM_Play_SceneOnly)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

std::unique_ptr<Window> g_window;
std::unique_ptr<GlBackend> g_gl;

template <class Renderer>
void run_gl(benchmark::State& state) {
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
        return;
    }
    Scene scene;
    Renderer renderer;
    const bool scroll = state.range(0) != 0;
    int frame = 0;
    for (auto _ : state) {
        scene.animate(frame++, scroll);
        renderer.render(scene.tree.root(), 1280, 720, *g_gl);
        g_gl->finish();
    }
    state.counters["draw_calls"] = g_gl->last_draw_calls();
}
void BM_Play_GL_Today(benchmark::State& state) {
    run_gl<legacy::LegacyCanvasRenderer>(state);
}
void BM_Play_GL_Cached(benchmark::State& state) {
    run_gl<CanvasRenderer>(state);
}
BENCHMARK(BM_Play_GL_Today)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Play_GL_Cached)->ArgName("scroll")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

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
        return;
    }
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
