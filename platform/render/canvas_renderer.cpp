#include "platform/render/canvas_renderer.h"

#include <algorithm>
#include <cmath>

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

void CanvasRenderer::collect_node(Node* node, size_t layer, Transform2D xf, Color modulate,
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

void CanvasRenderer::collect_children(Node* node, size_t layer, Transform2D xf, Color modulate,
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
    collect_children(item, layer, xf, mod, own_clip, f, z, true);
    _layers[layer].items.push_back({item, xf, mod * item->self_modulate(), own_clip, f, z, _order++});
    collect_children(item, layer, xf, mod, own_clip, f, z, false);
}

void CanvasRenderer::emit(const Entry& e) {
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

void CanvasRenderer::build(Node* root, int width, int height) {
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

FrameData CanvasRenderer::frame() const {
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
