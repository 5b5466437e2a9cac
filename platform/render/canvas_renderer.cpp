#include "platform/render/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/canvas_item.h"
#include "platform/render/canvas_layer.h"
#include "platform/scene/scene_tree.h"

namespace qv {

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

size_t CanvasRenderer::add_layer(int layer, CanvasLayer* node, const Transform2D& base) {
    if (_layer_count == _layers.size()) _layers.emplace_back();
    LayerEntry& e = _layers[_layer_count];
    e.layer = layer;
    e.order = _order++;
    e.node = node;
    e.base = base;
    e.items.clear();  // keeps its capacity: a steady scene allocates nothing
    return _layer_count++;
}

void CanvasRenderer::collect_node(Node* node, CanvasItem* item, size_t layer, Transform2D xf, Color modulate,
                                  const std::optional<ClipRect>& clip, TextureFilter filter, int z) {
    if (item) {
        collect_item(item, layer, xf, modulate, clip, filter, z);
    } else if (auto* cl = dynamic_cast<CanvasLayer*>(node)) {
        if (!cl->is_visible()) return;
        const Transform2D base = CanvasItem::screen_transform() * cl->transform();
        const size_t l = add_layer(cl->layer(), cl, base);
        collect_children(cl, l, base, {}, std::nullopt, TextureFilter::Linear, 0);
    } else {
        // A plain node breaks the item chain: its items are placed in the layer's space. (By value:
        // a layer met below may grow _layers.)
        const Transform2D base = _layers[layer].base;
        collect_children(node, layer, base, {}, std::nullopt, TextureFilter::Linear, 0);
    }
}

void CanvasRenderer::collect_children(Node* node, size_t layer, Transform2D xf, Color modulate,
                                      const std::optional<ClipRect>& clip, TextureFilter filter, int z) {
    // Without a parent item there is nothing to sit behind: "behind parent" children keep tree order.
    for (const auto& child : node->children()) {
        Node* c = child.get();
        collect_node(c, dynamic_cast<CanvasItem*>(c), layer, xf, modulate, clip, filter, z);
    }
}

void CanvasRenderer::collect_item(CanvasItem* item, size_t layer, Transform2D parent_xf, Color modulate,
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
    // Each child is looked at once: its cast waits on a stack shared by the whole walk.
    const size_t first = _child_stack.size();
    bool any_behind = false;
    for (const auto& child : item->children()) {
        auto* ci = dynamic_cast<CanvasItem*>(child.get());
        any_behind = any_behind || (ci && ci->is_show_behind_parent());
        _child_stack.push_back({child.get(), ci});
    }
    const size_t last = _child_stack.size();
    if (any_behind)
        for (size_t i = first; i < last; ++i) {
            const ChildRef c = _child_stack[i];
            if (c.item && c.item->is_show_behind_parent()) collect_node(c.node, c.item, layer, xf, mod, own_clip, f, z);
        }
    _layers[layer].items.push_back({item, nullptr, 0, xf, mod * item->self_modulate(), own_clip, f, z, _order++});
    for (size_t i = first; i < last; ++i) {
        const ChildRef c = _child_stack[i];
        if (!c.item || !c.item->is_show_behind_parent()) collect_node(c.node, c.item, layer, xf, mod, own_clip, f, z);
    }
    _child_stack.resize(first);
}

namespace {

// Fewer items than this in a run are cheaper drawn plainly than set up as instances.
constexpr size_t MIN_INSTANCE_RUN = 8;

uint64_t mix(uint64_t h, uint64_t v) {
    return (h ^ v) * 0x100000001b3ULL;
}

// A fingerprint of a drawing of one run (one texture): positions, UVs, colours, indices, texture.
// 0 when the drawing cannot be instanced.
uint64_t content_hash(const DrawList& list) {
    const auto cmds = list.commands();
    if (cmds.size() != 1 || cmds[0].first_index != 0 || cmds[0].index_count != list.indices().size())
        return 0;
    uint64_t h = 0xcbf29ce484222325ULL;
    h = mix(h, reinterpret_cast<uintptr_t>(cmds[0].texture.get()));
    h = mix(h, list.vertices().size());
    for (const Vertex& v : list.vertices()) {
        uint32_t w[8];
        static_assert(sizeof(Vertex) == sizeof(w));
        std::memcpy(w, &v, sizeof w);
        for (uint32_t x : w) h = mix(h, x);
    }
    for (uint32_t i : list.indices()) h = mix(h, i);
    return h ? h : 1;
}

}  // namespace

void CanvasRenderer::prepare(Entry& e) {
    if (e.item->is_redraw_queued()) ++_stats.redraws;
    // Device pixels per local unit along the item's larger axis: text rasterises at that size.
    const float scale = std::max(e.xform.x.length(), e.xform.y.length());
    const bool aligned = std::fabs(e.xform.x.y) <= 1e-4f * scale && std::fabs(e.xform.y.x) <= 1e-4f * scale;
    e.list = &e.item->update_draw_list(scale, aligned);
    CanvasItem::RenderCache& cache = e.item->render_cache();
    if (cache.generation != e.list->generation()) {
        cache.generation = e.list->generation();
        cache.hash = content_hash(*e.list);
    }
    e.hash = cache.hash;
}

void CanvasRenderer::emit_with_material(const Entry& e, const ShaderMaterial* mat) {
    const DrawList& list = *e.list;
    if (list.is_empty() || (e.clip && (e.clip->w <= 0 || e.clip->h <= 0))) return;
    ++_stats.items;
    // In its own space with its transform as one instance, so the shader sees item-local positions.
    const uint32_t vbase = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), list.vertices().begin(), list.vertices().end());
    const uint32_t instance = static_cast<uint32_t>(_instances.size());
    _instances.push_back({e.xform.x, e.xform.y, e.xform.origin, e.modulate});
    for (const DrawList::Command& cmd : list.commands()) {
        if (cmd.index_count == 0) continue;
        RenderBatch b;
        b.texture = cmd.texture.get();
        b.material = mat;
        b.blend = e.item->blend_mode();
        b.filter = b.texture ? (e.filter == TextureFilter::Inherit ? TextureFilter::Linear : e.filter)
                             : TextureFilter::Linear;
        b.clip = e.clip;
        b.first_index = static_cast<uint32_t>(_indices.size());
        b.index_count = cmd.index_count;
        b.first_instance = instance;
        b.instance_count = 1;
        for (uint32_t k = 0; k < cmd.index_count; ++k) _indices.push_back(vbase + list.indices()[cmd.first_index + k]);
        _batches.push_back(b);
    }
}

size_t CanvasRenderer::emit_instanced(const std::vector<Entry>& items, size_t i) {
    const Entry& a = items[i];
    if (a.clip && (a.clip->w <= 0 || a.clip->h <= 0)) return 0;
    const ShaderMaterial* mat = a.item->material().get();
    if (mat && !mat->shader()) mat = nullptr;
    if (a.hash == 0) {
        if (!mat) return 0;
        emit_with_material(a, mat);
        return 1;
    }
    const auto same = [&](const Entry& b) {
        const ShaderMaterial* bm = b.item->material().get();
        if (bm && !bm->shader()) bm = nullptr;
        return b.hash == a.hash && b.list->vertices().size() == a.list->vertices().size() &&
               b.list->indices().size() == a.list->indices().size() && bm == mat &&
               b.item->blend_mode() == a.item->blend_mode() && b.filter == a.filter && b.clip == a.clip;
    };
    size_t j = i + 1;
    while (j < items.size() && same(items[j])) ++j;
    const size_t run = j - i;
    if (run < MIN_INSTANCE_RUN) {
        if (!mat) return 0;
        emit_with_material(a, mat);
        return 1;
    }

    const DrawList& list = *a.list;
    const uint32_t vbase = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), list.vertices().begin(), list.vertices().end());
    RenderBatch b;
    b.texture = list.commands()[0].texture.get();
    b.material = mat;
    b.blend = a.item->blend_mode();
    b.filter = b.texture ? (a.filter == TextureFilter::Inherit ? TextureFilter::Linear : a.filter)
                         : TextureFilter::Linear;
    b.clip = a.clip;
    b.first_index = static_cast<uint32_t>(_indices.size());
    b.index_count = static_cast<uint32_t>(list.indices().size());
    b.first_instance = static_cast<uint32_t>(_instances.size());
    b.instance_count = static_cast<uint32_t>(run);
    for (uint32_t idx : list.indices()) _indices.push_back(vbase + idx);
    for (size_t k = i; k < j; ++k) {
        const Transform2D& xf = items[k].xform;
        _instances.push_back({xf.x, xf.y, xf.origin, items[k].modulate});
    }
    _batches.push_back(b);
    _stats.items += static_cast<int>(run);
    _stats.instanced += static_cast<int>(run);
    return run;
}

void CanvasRenderer::emit(const Entry& e) {
    const DrawList& list = *e.list;
    if (list.is_empty()) return;
    if (e.clip && (e.clip->w <= 0 || e.clip->h <= 0)) return;  // clipped away entirely
    ++_stats.items;
    const uint32_t vbase = static_cast<uint32_t>(_vertices.size());
    const Color m = e.modulate;
    // Straight into the frame's buffers: grown once, written through pointers.
    const auto src = list.vertices();
    _vertices.resize(vbase + src.size());
    Vertex* out = _vertices.data() + vbase;
    const Transform2D& xf = e.xform;
    if (m == Color{}) {
        for (size_t i = 0; i < src.size(); ++i) out[i] = {xf.xform(src[i].position), src[i].uv, src[i].color};
    } else {
        for (size_t i = 0; i < src.size(); ++i) out[i] = {xf.xform(src[i].position), src[i].uv, src[i].color * m};
    }
    const auto idx_src = list.indices();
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
        const size_t at = _indices.size();
        _indices.resize(at + cmd.index_count);
        uint32_t* io = _indices.data() + at;
        const uint32_t* is = idx_src.data() + cmd.first_index;
        for (uint32_t i = 0; i < cmd.index_count; ++i) io[i] = vbase + is[i];
        _batches.back().index_count += cmd.index_count;
    }
}

void CanvasRenderer::build(Node* root, int width, int height) {
    _width = width;
    _height = height;
    _stats = {};
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    _instances.clear();
    _layer_count = 0;
    _order = 0;
    if (root) {
        const size_t base = add_layer(0, nullptr, CanvasItem::screen_transform());
        const Transform2D xf = _layers[base].base;
        collect_children(root, base, xf, {}, std::nullopt, TextureFilter::Linear, 0);
    }
    _layer_order.clear();
    for (size_t i = 0; i < _layer_count; ++i) _layer_order.push_back(i);
    std::stable_sort(_layer_order.begin(), _layer_order.end(),
                     [this](size_t a, size_t b) { return _layers[a].layer < _layers[b].layer; });
    for (size_t li : _layer_order) {
        auto& items = _layers[li].items;
        std::stable_sort(items.begin(), items.end(),
                         [](const Entry& a, const Entry& b) { return a.z < b.z; });
        for (Entry& e : items) prepare(e);
        for (size_t i = 0; i < items.size();) {
            const size_t run = emit_instanced(items, i);
            if (run == 0) emit(items[i++]);
            i += run;
        }
    }
    _stats.draw_calls = static_cast<int>(_batches.size());
    _stats.vertices = static_cast<int>(_vertices.size());
    _stats.indices = static_cast<int>(_indices.size());
}

FrameData CanvasRenderer::frame() const {
    FrameData f;
    f.width = _width;
    f.height = _height;
    f.clear_color = _clear;
    f.time = _time;
    f.vertices = _vertices;
    f.indices = _indices;
    f.batches = _batches;
    f.instances = _instances;
    return f;
}

void CanvasRenderer::attach(SceneTree& tree, RenderBackend& backend, int width, int height) {
    auto hooks = tree.hooks();
    hooks.draw = [this, &backend, width, height](SceneTree& t) {
        set_time(t.time());
        render(t.root(), width, height, backend);
    };
    tree.set_hooks(std::move(hooks));
}

void CanvasRenderer::render(Node* root, int width, int height, RenderBackend& backend) {
    build(root, width, height);
    backend.render(frame());
}

}  // namespace qv
