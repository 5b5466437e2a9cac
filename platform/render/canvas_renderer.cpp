#include "platform/render/canvas_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // Most of last frame's items come again: grown once, not step by step.
    if (_layer_count < _prev_items.size()) e.items.reserve(_prev_items[_layer_count].size());
    return _layer_count++;
}

namespace {
// The lines of [data, data + bytes), up to a few: longer drawings stream in on their own.
void prefetch_span(const void* data, size_t bytes) {
    constexpr size_t MAX_LINES = 16;
    const uintptr_t from = reinterpret_cast<uintptr_t>(data);
    const size_t lines = std::min((from % 64 + bytes + 63) / 64, MAX_LINES);
    const char* p = static_cast<const char*>(data) - from % 64;
    for (size_t i = 0; i < lines; ++i) __builtin_prefetch(p + 64 * i);
}

// What the walk reads of any node first: its type and its list of children.
void prefetch_node(const Node* node) {
    __builtin_prefetch(node);
    const auto& children = node->children();
    __builtin_prefetch(&children);
    __builtin_prefetch(reinterpret_cast<const char*>(&children) + sizeof(children) - 1);
}

}  // namespace

uint64_t CanvasRenderer::next_id() {
    static uint64_t last = 0;
    return ++last;
}

bool CanvasRenderer::collect_node(Node* node, Kind kind, size_t layer, Transform2D xf, Color modulate,
                                  const std::optional<ClipRect>& clip, TextureFilter filter, int z) {
    if (kind == Kind::Item)
        return collect_item(static_cast<CanvasItem*>(node), layer, xf, modulate, clip, filter, z);
    // Layers and plain nodes are few and read state that marks no change: they are walked every
    // frame (the items below them are still kept).
    if (kind == Kind::Layer) {
        auto* cl = static_cast<CanvasLayer*>(node);
        if (!cl->is_visible()) return false;
        const Transform2D base = _screen * cl->transform();
        const size_t l = add_layer(cl->layer(), cl, base);
        collect_children(cl, l, base, {}, std::nullopt, TextureFilter::Linear, 0);
    } else {
        // A plain node breaks the item chain: its items are placed in the layer's space. (By value:
        // a layer met below may grow _layers.)
        const Transform2D base = _layers[layer].base;
        collect_children(node, layer, base, {}, std::nullopt, TextureFilter::Linear, 0);
    }
    return false;
}

bool CanvasRenderer::collect_children(Node* node, size_t layer, Transform2D xf, Color modulate,
                                      const std::optional<ClipRect>& clip, TextureFilter filter, int z) {
    bool keep = true;
    // Without a parent item there is nothing to sit behind: "behind parent" children keep tree order.
    const auto& children = node->children();
    const size_t n = children.size();
    for (size_t i = 0; i < n; ++i) {
        // Long sibling lists (notes, rows) are where the walk waits on memory: ask for the nodes a
        // few siblings ahead, and their children a little nearer.
        if (i + 4 < n) prefetch_node(children[i + 4].get());
        if (i + 2 < n) {
            const Node* ahead = children[i + 2].get();
            if (kind_of(ahead) == Kind::Item)
                static_cast<const CanvasItem*>(ahead)->prefetch_render_state(true);
            for (const auto& grandchild : ahead->children()) prefetch_node(grandchild.get());
        }
        if (i + 1 < n)
            for (const auto& grandchild : children[i + 1]->children())
                if (kind_of(grandchild.get()) == Kind::Item)
                    static_cast<const CanvasItem*>(grandchild.get())->prefetch_render_state(true);
        Node* c = children[i].get();
        keep = collect_node(c, kind_of(c), layer, xf, modulate, clip, filter, z) && keep;
    }
    return keep;
}

bool CanvasRenderer::take_kept(CanvasItem* item, size_t layer, const Transform2D& parent_xf, Color modulate,
                               const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z) {
    CanvasItem::WalkMemo& m = item->walk_memo();
    if (!_keep_walk || m.renderer != _id || m.frame + 1 != _frame || item->render_changed() > _since)
        return false;
    if (!(m.parent_xf == parent_xf) || !(m.modulate == modulate) || m.filter != filter || m.z != parent_z ||
        m.has_clip != clip.has_value() ||
        (clip &&
         (m.clip[0] != clip->x || m.clip[1] != clip->y || m.clip[2] != clip->w || m.clip[3] != clip->h)))
        return m.leaf && take_moved(item, m, layer, parent_xf, modulate, clip, filter, parent_z);
    std::vector<Entry>& out = _layers[layer].items;
    const auto from = _prev_items[m.layer].begin() + m.first;
    const size_t at_pos = out.size();
    out.insert(out.end(), from, from + m.count);
    for (size_t i = at_pos; i < out.size(); ++i) out[i].kept = true;
    _stats.kept += static_cast<int>(m.count);
    m.frame = _frame;
    m.layer = static_cast<uint32_t>(layer);
    m.first = static_cast<uint32_t>(at_pos);
    return true;
}

bool CanvasRenderer::take_moved(CanvasItem* item, CanvasItem::WalkMemo& m, size_t layer,
                                const Transform2D& parent_xf, Color modulate,
                                const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z) {
    // What collect_item works out, from what the item kept unchanged since last frame. A clip of its
    // own would move with it: such items are walked as usual.
    if (item->clip_rect()) return false;
    const Color self_modulate = modulate * item->modulate() * item->self_modulate();
    const bool draws = m.may_draw && (self_modulate.a != 0.0f || item->material());
    std::vector<Entry>& out = _layers[layer].items;
    const size_t at_pos = out.size();
    if (draws) {
        if (m.count != 1) return false;  // it drew nothing last frame: nothing was prepared
        const Entry& was = _prev_items[m.layer][m.first];
        Entry& e = out.emplace_back(was);
        e.xform = parent_xf * m.local;
        e.modulate = self_modulate;
        e.clip = clip;
        e.filter = item->texture_filter() == TextureFilter::Inherit ? filter : item->texture_filter();
        e.z = std::clamp(item->is_z_relative() ? parent_z + item->z_index() : item->z_index(),
                         CanvasItem::Z_MIN, CanvasItem::Z_MAX);
        e.kept = false;
        e.moved = true;
        e.turned = std::memcmp(&e.xform.x, &was.xform.x, sizeof(Vec2)) != 0 ||
                   std::memcmp(&e.xform.y, &was.xform.y, sizeof(Vec2)) != 0;
        ++_stats.moved;
    }
    remember(item, true, layer, at_pos, parent_xf, modulate, clip, filter, parent_z);
    return true;
}

bool CanvasRenderer::collect_item(CanvasItem* item, size_t layer, Transform2D parent_xf, Color modulate,
                                  const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z) {
    // Hidden or leaving, it adds nothing; showing it again or freeing it marks the change.
    if (!item->is_visible() || item->is_queued_for_deletion()) return true;
    if (take_kept(item, layer, parent_xf, modulate, clip, filter, parent_z)) return true;
    const size_t start = _layers[layer].items.size();
    const Transform2D local = item->get_transform();
    const Transform2D xf = parent_xf * local;
    const Color mod = modulate * item->modulate();
    const int z = std::clamp(item->is_z_relative() ? parent_z + item->z_index() : item->z_index(),
                             CanvasItem::Z_MIN, CanvasItem::Z_MAX);
    const TextureFilter f =
        item->texture_filter() == TextureFilter::Inherit ? filter : item->texture_filter();
    std::optional<ClipRect> own_clip = clip;
    if (item->clip_rect()) own_clip = intersect_clip(clip, xf.xform_rect(*item->clip_rect()));

    // Children drawn behind their parent come first, then the item, then the rest of its children.
    const auto& children = item->children();
    Entry self{.item = item,
               .xform = xf,
               .modulate = mod * item->self_modulate(),
               .clip = own_clip,
               .filter = f,
               .z = z};
    // Holders that draw nothing themselves (a note's root, a layout box) cost the frame nothing more,
    // nor do items tinted fully transparent: blended at alpha 0 they leave every pixel as it was. (A
    // material's shader may not follow the tint, so those still draw.)
    const bool draws = item->may_draw() && (self.modulate.a != 0.0f || item->material());
    const bool tracked = item->is_transform_tracked();
    if (children.empty()) {
        if (draws) _layers[layer].items.push_back(self);
        remember(item, tracked, layer, start, parent_xf, modulate, clip, filter, parent_z);
        CanvasItem::WalkMemo& m = item->walk_memo();
        m.leaf = true;
        m.may_draw = item->may_draw();
        m.local = local;
        return tracked;
    }
    // Each child is looked at once: its kind waits on a stack shared by the whole walk.
    const size_t first = _child_stack.size();
    bool any_behind = false;
    for (const auto& child : children) {
        Node* c = child.get();
        const Kind k = kind_of(c);
        any_behind = any_behind || (k == Kind::Item && static_cast<CanvasItem*>(c)->is_show_behind_parent());
        _child_stack.push_back({c, k});
    }
    const size_t last = _child_stack.size();
    const auto behind = [](const ChildRef& c) {
        return c.kind == Kind::Item && static_cast<CanvasItem*>(c.node)->is_show_behind_parent();
    };
    bool keep = tracked;
    if (any_behind)
        for (size_t i = first; i < last; ++i) {
            const ChildRef c = _child_stack[i];
            if (behind(c)) keep = collect_node(c.node, c.kind, layer, xf, mod, own_clip, f, z) && keep;
        }
    if (draws) _layers[layer].items.push_back(self);
    for (size_t i = first; i < last; ++i) {
        const ChildRef c = _child_stack[i];
        if (!behind(c)) keep = collect_node(c.node, c.kind, layer, xf, mod, own_clip, f, z) && keep;
    }
    _child_stack.resize(first);
    remember(item, keep, layer, start, parent_xf, modulate, clip, filter, parent_z);
    item->walk_memo().leaf = false;
    return keep;
}

void CanvasRenderer::remember(CanvasItem* item, bool keep, size_t layer, size_t start,
                              const Transform2D& parent_xf, Color modulate,
                              const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z) {
    if (!_keep_walk) return;
    CanvasItem::WalkMemo& m = item->walk_memo();
    if (!keep) {
        m.renderer = 0;
        return;
    }
    m.renderer = _id;
    m.frame = _frame;
    m.layer = static_cast<uint32_t>(layer);
    m.first = static_cast<uint32_t>(start);
    m.count = static_cast<uint32_t>(_layers[layer].items.size() - start);
    m.parent_xf = parent_xf;
    m.modulate = modulate;
    m.has_clip = clip.has_value();
    if (clip) m.clip[0] = clip->x, m.clip[1] = clip->y, m.clip[2] = clip->w, m.clip[3] = clip->h;
    m.filter = filter;
    m.z = parent_z;
}

namespace {

// Fewer items than this in a run are cheaper drawn plainly than set up as instances.
constexpr size_t MIN_INSTANCE_RUN = 8;
// A run that could join the batch before it is instanced only from this length on, or when its
// items together have this many vertices.
constexpr size_t MIN_SEPARATE_RUN = 32;
constexpr size_t MIN_SEPARATE_VERTICES = 1024;

const Texture* list_texture(const DrawList& list) {
    return list.commands().empty() ? nullptr : list.commands()[0].texture.get();
}
const Texture* view_root(const Texture* t) {
    return t && t->view_parent() ? t->view_parent() : t;
}

uint64_t mix(uint64_t h, uint64_t v) {
    return (h ^ v) * 0x100000001b3ULL;
}

// One run of one texture, in the order it was recorded: what an instanced copy can draw.
bool instanceable(const DrawList& list) {
    const auto cmds = list.commands();
    return cmds.size() == 1 && cmds[0].first_index == 0 && cmds[0].index_count == list.indices().size();
}

// The fingerprint of a drawing of one run (one texture): positions, colours, indices, texture, and
// the UVs taken within their box, which is kept beside it: equal fingerprints and boxes make the same
// drawing, equal fingerprints alone the same drawing of another cell of the texture. 0 when the
// drawing cannot be instanced.
void fingerprint(const DrawList& list, CanvasItem::RenderCache& cache) {
    cache.shape = 0;
    cache.uv_min = cache.uv_size = {};
    cache.generation = list.generation();
    if (!instanceable(list)) return;
    const auto cmds = list.commands();
    const auto vertices = list.vertices();
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (const Vertex& v : vertices) {
        lo = {std::min(lo.x, v.uv.x), std::min(lo.y, v.uv.y)};
        hi = {std::max(hi.x, v.uv.x), std::max(hi.y, v.uv.y)};
    }
    Vec2 size = vertices.empty() ? Vec2{} : Vec2{hi.x - lo.x, hi.y - lo.y};
    // Infinite UVs are fingerprinted as they are (box at 0, size 0): they match exactly or not at all.
    const bool boxed = std::isfinite(size.x) && std::isfinite(size.y);
    if (vertices.empty() || !boxed) lo = size = {};
    const Vec2 inv{size.x > 0.0f ? 1.0f / size.x : 0.0f, size.y > 0.0f ? 1.0f / size.y : 0.0f};
    uint64_t h = 0xcbf29ce484222325ULL;
    h = mix(h, reinterpret_cast<uintptr_t>(cmds[0].texture.get()));
    h = mix(h, vertices.size());
    for (const Vertex& v : vertices) {
        Vertex cell = v;
        if (boxed) cell.uv = {(v.uv.x - lo.x) * inv.x, (v.uv.y - lo.y) * inv.y};
        uint64_t w[4];
        static_assert(sizeof(Vertex) == sizeof(w));
        std::memcpy(w, &cell, sizeof w);
        for (uint64_t x : w) h = mix(h, x);
    }
    for (uint32_t i : list.indices()) h = mix(h, i);
    cache.shape = h ? h : 1;
    cache.uv_min = lo;
    cache.uv_size = size;
}

// What equal fingerprints need of two drawings of as many vertices, read without fingerprinting
// either: their first and last vertices in the same place, to the bit. Drawings recorded anew each
// frame (a cloud of particles) mostly differ there already.
bool may_match(const DrawList& a, const DrawList& b) {
    const auto va = a.vertices(), vb = b.vertices();
    if (va.empty()) return true;
    return std::memcmp(&va.front().position, &vb.front().position, sizeof(Vec2)) == 0 &&
           std::memcmp(&va.back().position, &vb.back().position, sizeof(Vec2)) == 0;
}

// v - floor(v), the same to the bit: below 2^23 a float holds the integers around it, so a cast
// floors it without the library call a frame of thousands of items would pay for each.
float pixel_fraction(float v) {
    if (!(std::fabs(v) < 8388608.0f)) return v - std::floor(v);
    float f = static_cast<float>(static_cast<int32_t>(v));
    if (f > v) f -= 1.0f;
    return v - f;
}

// Where the c-th command's vertices end in its list (they start at its first_vertex).
uint32_t command_end(const DrawList& list, size_t c) {
    const auto cmds = list.commands();
    return c + 1 < cmds.size() ? cmds[c + 1].first_vertex : static_cast<uint32_t>(list.vertices().size());
}

// The loops every plainly drawn vertex and index goes through, kept free of aliasing (and the
// indices in blocks of a fixed size) so they vectorise.
#if defined(__SSE2__)
// A vertex in two registers: its position and UV, then its colour. The position is placed in the low
// half as xform() places it (x * p.x + y * p.y, then the origin), the UV rides along in the high one.
template <bool TINT>
void place_sse(Vertex* __restrict out, const Vertex* __restrict in, size_t n, const Transform2D& xf,
               const Color& m) {
    static_assert(sizeof(Vertex) == 8 * sizeof(float) && offsetof(Vertex, uv) == 2 * sizeof(float) &&
                  offsetof(Vertex, color) == 4 * sizeof(float));
    const __m128 ax = _mm_setr_ps(xf.x.x, xf.x.y, 0.0f, 0.0f), ay = _mm_setr_ps(xf.y.x, xf.y.y, 0.0f, 0.0f);
    const __m128 o = _mm_setr_ps(xf.origin.x, xf.origin.y, 0.0f, 0.0f);
    const __m128 tint = _mm_setr_ps(m.r, m.g, m.b, m.a);
    const float* src = reinterpret_cast<const float*>(in);
    const float* const end = src + 8 * n;
    float* dst = reinterpret_cast<float*>(out);
    // (The broadcasts shuffle as integers: that shuffle leaves its source as it is, saving copies.)
    for (; src != end; src += 8, dst += 8) {
        const __m128 pu = _mm_loadu_ps(src);
        const __m128 px = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(pu), _MM_SHUFFLE(0, 0, 0, 0)));
        const __m128 py = _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(pu), _MM_SHUFFLE(1, 1, 1, 1)));
        const __m128 p = _mm_add_ps(_mm_add_ps(_mm_mul_ps(ax, px), _mm_mul_ps(ay, py)), o);
        _mm_storeu_ps(dst, _mm_castpd_ps(_mm_move_sd(_mm_castps_pd(pu), _mm_castps_pd(p))));
        const __m128 c = _mm_loadu_ps(src + 4);
        _mm_storeu_ps(dst + 4, TINT ? _mm_mul_ps(c, tint) : c);
    }
}
#endif

void place_vertices(Vertex* __restrict out, const Vertex* __restrict in, size_t n, const Transform2D xf,
                    const Color m) {
#if defined(__SSE2__)
    if (m == Color{})
        place_sse<false>(out, in, n, xf, m);
    else
        place_sse<true>(out, in, n, xf, m);
#else
    if (m == Color{}) {
        for (size_t i = 0; i < n; ++i) out[i] = {xf.xform(in[i].position), in[i].uv, in[i].color};
    } else {
        for (size_t i = 0; i < n; ++i) out[i] = {xf.xform(in[i].position), in[i].uv, in[i].color * m};
    }
#endif
}
void offset_indices(uint32_t* __restrict out, const uint32_t* __restrict in, size_t n, uint32_t base) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8)
        for (size_t k = 0; k < 8; ++k) out[i + k] = in[i + k] + base;
    for (; i + 4 <= n; i += 4)  // the quads' six
        for (size_t k = 0; k < 4; ++k) out[i + k] = in[i + k] + base;
    for (; i < n; ++i) out[i] = in[i] + base;
}

}  // namespace

// A view of an atlas draws from its parent: its vertices' UVs move into the parent's space. A
// command's vertices are its own (each draw appends its vertices), so they are remapped as a range.
const Texture* CanvasRenderer::resolve_view(const Texture* tex, Vertex* first, Vertex* last) {
    if (!tex || !tex->view_parent()) return tex;
    for (Vertex* v = first; v != last; ++v) v->uv = tex->view_uv(v->uv);
    return tex->view_parent();
}

void CanvasRenderer::fingerprints(Entry& e) {
    if (e.fingerprinted) return;
    CanvasItem::RenderCache& cache = e.item->render_cache();
    if (cache.generation != e.drawing().generation()) fingerprint(e.drawing(), cache);
    e.fingerprinted = true;
    e.shape = cache.shape;
    e.uv_min = cache.uv_min;
    e.uv_size = cache.uv_size;
}

void CanvasRenderer::prepare(Entry& e) {
    CanvasItem& item = *e.item;
    const DrawList& held = item.draw_list();
    const bool by_place = held.uses_raster_scale() || held.uses_raster_origin();
    // Most drawings (sprites, quads) depend only on staying on the pixel grid: recorded on it and
    // still squarely on it, they need no measuring. (A NaN scale measures as turned.)
    const auto still_on_grid = [&] {
        return !by_place && item.recorded_axis_aligned() && e.xform.x.y == 0.0f && e.xform.y.x == 0.0f &&
               !std::isnan(e.xform.x.x) && !std::isnan(e.xform.y.y);
    };
    // Kept, it drew the same last frame: what that frame took of it still holds. (Its drawing is
    // checked all the same: a drawing recorded again by anything but a redraw marks no change.)
    if (!_caching && (e.kept || e.moved)) {
        if (held.generation() == e.generation) {
            if (e.kept) return;
            // Placed anew, it holds as well unless its drawing depends on where it lands and that
            // changed: moved without turning or scaling, only a drawing that follows the pixel grid's
            // phase.
            if (e.moved && !held.uses_raster_origin() &&
                (!e.turned || (!by_place && (!held.uses_raster_alignment() || still_on_grid()))))
                return;
        } else {
            e.kept = false;  // recorded again by another, perhaps at another raster: measured anew
        }
    }
    const bool queued = item.is_redraw_queued();
    if (queued) ++_stats.redraws;
    // A kept item lands where it did last frame, so its drawing could only be recorded again for a
    // redraw, and a redraw marks the change.
    if (e.kept || (!queued && (!held.uses_raster_alignment() || still_on_grid()) && !by_place)) {
        // Nothing could record it again: it does not depend on where it lands.
    } else {
        // Device pixels per local unit along the item's larger axis: text rasterises at that size.
        const float scale = std::max(e.xform.x.length(), e.xform.y.length());
        const bool aligned =
            std::fabs(e.xform.x.y) <= 1e-4f * scale && std::fabs(e.xform.y.x) <= 1e-4f * scale;
        // Where the item's origin falls inside a device pixel, for text on the pixel grid.
        Vec2 origin_fraction;
        if (aligned) origin_fraction = {pixel_fraction(e.xform.origin.x), pixel_fraction(e.xform.origin.y)};
        (void)item.update_draw_list(scale, aligned, origin_fraction, &_glyphs, &_glyph_cache);
    }
    // Its fingerprints wait until a neighbour of the same size could make a run with it: drawings
    // recorded every frame (particles, lines) are mostly alone.
    e.one_run = instanceable(e.drawing());
    e.blend = item.blend_mode();
    e.material = item.material().get();
    e.generation = e.drawing().generation();
    e.vertex_count = static_cast<uint32_t>(e.drawing().vertices().size());
    e.index_count = static_cast<uint32_t>(e.drawing().indices().size());
    const CanvasItem::RenderCache& fingerprinted = item.render_cache();
    e.fingerprinted = fingerprinted.generation == e.generation;
    if (e.fingerprinted)
        e.shape = fingerprinted.shape, e.uv_min = fingerprinted.uv_min, e.uv_size = fingerprinted.uv_size;
    if (_caching) {
        CanvasItem::RenderCache& cache = e.item->render_cache();
        const uint64_t drawn = drawn_signature(e);
        const ShaderMaterial* mat = e.item->material().get();
        bool live = mat && mat->shader() && mat->shader()->reads_frame();
        // A plain quad over much of the window (a dimmer, a veil) costs one draw as it is, but would
        // stretch the picture of its run over all of that.
        if (!live && e.drawing().vertices().size() <= 8 && !e.drawing().is_empty()) {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (const Vertex& v : e.drawing().vertices()) {
                const Vec2 p = e.xform.xform(v.position);
                x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x),
                y1 = std::max(y1, p.y);
            }
            live = (x1 - x0) * (y1 - y0) * 4.0f >= static_cast<float>(_width) * static_cast<float>(_height);
        }
        e.still = e.drawing().is_empty() || (!live && drawn == cache.drawn);
        cache.drawn = drawn;
    }
}

uint64_t CanvasRenderer::drawn_signature(const Entry& e) {
    uint64_t h = 0xcbf29ce484222325ULL;
    h = mix(h, reinterpret_cast<uintptr_t>(e.item));
    h = mix(h, e.drawing().generation());
    const float f[10] = {e.xform.x.x,      e.xform.x.y,  e.xform.y.x,  e.xform.y.y,  e.xform.origin.x,
                         e.xform.origin.y, e.modulate.r, e.modulate.g, e.modulate.b, e.modulate.a};
    for (float v : f) {
        uint32_t u;
        std::memcpy(&u, &v, sizeof u);
        h = mix(h, u);
    }
    if (e.clip) {
        h = mix(h, 1);
        for (int v : {e.clip->x, e.clip->y, e.clip->w, e.clip->h}) h = mix(h, static_cast<uint32_t>(v));
    }
    h = mix(h, static_cast<uint64_t>(e.filter) << 8 | static_cast<uint64_t>(e.item->blend_mode()));
    if (const ShaderMaterial* mat = e.item->material().get()) {
        h = mix(h, reinterpret_cast<uintptr_t>(mat));
        h = mix(h, mat->version());
        for (const auto& [name, value] : mat->parameters())
            if (const auto* tex = std::get_if<std::shared_ptr<Texture>>(&value); tex && *tex)
                h = mix(mix(h, (*tex)->id()), (*tex)->version());
    }
    for (const DrawList::Command& cmd : e.drawing().commands())
        if (cmd.texture) h = mix(mix(h, cmd.texture->id()), cmd.texture->version());
    return h ? h : 1;
}

void CanvasRenderer::emit_with_material(const Entry& e, const ShaderMaterial* mat) {
    const DrawList& list = e.drawing();
    if (list.is_empty() || (e.clip && (e.clip->w <= 0 || e.clip->h <= 0))) return;
    ++_stats.items;
    // In its own space with its transform as one instance, so the shader sees item-local positions.
    const uint32_t vbase = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), list.vertices().begin(), list.vertices().end());
    const uint32_t instance = static_cast<uint32_t>(_instances.size());
    _instances.push_back({e.xform.x, e.xform.y, e.xform.origin, e.modulate, {1.0f, 1.0f}, {}});
    const auto cmds = list.commands();
    for (size_t c = 0; c < cmds.size(); ++c) {
        const DrawList::Command& cmd = cmds[c];
        if (cmd.index_count == 0) continue;
        RenderBatch b;
        Vertex* const placed = _vertices.data() + vbase;
        b.texture = resolve_view(cmd.texture.get(), placed + cmd.first_vertex, placed + command_end(list, c));
        b.material = mat;
        b.blend = e.blend;
        b.filter = b.texture ? (e.filter == TextureFilter::Inherit ? TextureFilter::Linear : e.filter)
                             : TextureFilter::Linear;
        b.clip = e.clip;
        b.first_index = static_cast<uint32_t>(_indices.size());
        b.index_count = cmd.index_count;
        b.first_instance = instance;
        b.instance_count = 1;
        const size_t at_index = _indices.size();
        _indices.resize(at_index + cmd.index_count);
        offset_indices(_indices.data() + at_index, list.indices().data() + cmd.first_index, cmd.index_count,
                       vbase);
        _batches.push_back(b);
    }
}

size_t CanvasRenderer::emit_instanced(std::vector<Entry>& items, size_t k) {
    Entry& a = at(items, k);
    if (a.clip && (a.clip->w <= 0 || a.clip->h <= 0)) return 0;
    const ShaderMaterial* mat = a.material;
    if (mat && !mat->shader()) mat = nullptr;
    // A material that does not read item-local positions draws from placed vertices like plain
    // drawing, so it batches with its neighbours; only the others need an instance of their own.
    const bool own_space = mat && mat->shader()->reads_local();
    if (!a.one_run) {
        if (!own_space) return 0;
        emit_with_material(a, mat);
        return 1;
    }
    const size_t a_vertices = a.vertex_count, a_indices = a.index_count;
    const BlendMode a_blend = a.blend;
    // Drawings alike but for the cell of the texture they show go out as one run, each copy with its
    // own UVs. (A view's UVs move into its atlas first: those runs must match exactly.)
    const bool a_view = view_root(list_texture(a.drawing())) != list_texture(a.drawing());
    // Alike in everything but content: what a run needs before its drawings are compared.
    const auto alike = [&](const Entry& b) {
        const ShaderMaterial* bm = b.material;
        if (bm && !bm->shader()) bm = nullptr;
        return b.one_run && b.vertex_count == a_vertices && b.index_count == a_indices && bm == mat &&
               b.blend == a_blend && b.filter == a.filter && b.clip == a.clip;
    };
    // Items drawing nothing (a note's holder node) do not break a run: they would add nothing to it.
    const size_t n = _emit_end;
    size_t j = k + 1, run = 1;
    // A drawing recorded anew (particles, lines: every frame) is fingerprinted only once enough alike
    // items follow it: fewer than a run needs go out plainly whatever they draw, as each of them
    // would, looking on from its own place.
    if (!a.fingerprinted)
        for (; j < n && run < MIN_INSTANCE_RUN; ++j) {
            const Entry& b = at(items, j);
            if (b.index_count == 0) continue;
            if (!alike(b) || !may_match(a.drawing(), b.drawing())) break;
            ++run;
        }
    else
        run = MIN_INSTANCE_RUN;
    if (run >= MIN_INSTANCE_RUN) {
        fingerprints(a);
        for (j = k + 1, run = 1; j < n; ++j) {
            Entry& b = at(items, j);
            if (b.index_count == 0) continue;
            if (!alike(b)) break;
            // A drawing not fingerprinted yet is first looked at where it most likely differs.
            if (!b.fingerprinted && !may_match(a.drawing(), b.drawing())) break;
            fingerprints(b);
            // Another cell of one texture is drawn from its own UVs; a view's move into its atlas
            // first, so those must match exactly.
            if (b.shape != a.shape || (a_view && !(b.uv_min == a.uv_min && b.uv_size == a.uv_size))) break;
            ++run;
        }
    }
    // A short run that the batch before would take as it is costs a draw call of its own when
    // instanced: it goes out plainly there, and only long runs pay for their instances.
    const bool joins_last = !_batches.empty() && _batches.back().instance_count == 0 && !own_space &&
                            _batches.back().material == mat && _batches.back().blend == a_blend &&
                            _batches.back().clip == a.clip &&
                            _batches.back().texture == view_root(list_texture(a.drawing()));
    // A run heavy in vertices is cheaper placed by the GPU even when it could join the batch.
    const bool heavy = run * a_vertices >= MIN_SEPARATE_VERTICES;
    if (run < MIN_INSTANCE_RUN || (joins_last && run < MIN_SEPARATE_RUN && !heavy)) {
        if (own_space) {
            emit_with_material(a, mat);
            return 1;
        }
        // The whole run goes out plainly here: looking ahead again from each of its items would
        // cost the square of its length.
        for (size_t i = k; i < j; ++i) emit(at(items, i));
        return j - k;
    }

    const DrawList& list = a.drawing();
    const uint32_t vbase = static_cast<uint32_t>(_vertices.size());
    _vertices.insert(_vertices.end(), list.vertices().begin(), list.vertices().end());
    RenderBatch b;
    b.texture = resolve_view(list.commands()[0].texture.get(), _vertices.data() + vbase,
                             _vertices.data() + _vertices.size());
    b.material = mat;
    b.blend = a_blend;
    b.filter = b.texture ? (a.filter == TextureFilter::Inherit ? TextureFilter::Linear : a.filter)
                         : TextureFilter::Linear;
    b.clip = a.clip;
    b.first_index = static_cast<uint32_t>(_indices.size());
    b.index_count = static_cast<uint32_t>(a_indices);
    b.first_instance = static_cast<uint32_t>(_instances.size());
    b.instance_count = static_cast<uint32_t>(run);
    const auto src = list.indices();
    const size_t at_index = _indices.size();
    _indices.resize(at_index + src.size());
    offset_indices(_indices.data() + at_index, src.data(), src.size(), vbase);
    const size_t first_instance = _instances.size();
    _instances.resize(first_instance + run);
    RenderInstance* out = _instances.data() + first_instance;
    // uv = min + (uv_a - min_a) / size_a * size: the first copy's UVs scaled and moved.
    const Vec2 a_min = a.uv_min, a_size = a.uv_size;  // fingerprinted above, as every copy
    for (size_t i = k; i < j; ++i) {
        const Entry& e = items[_sorted[i]];
        if (e.index_count == 0) continue;
        const Vec2 scale{a_size.x > 0.0f ? e.uv_size.x / a_size.x : 1.0f,
                         a_size.y > 0.0f ? e.uv_size.y / a_size.y : 1.0f};
        *out++ = {e.xform.x,  e.xform.y, e.xform.origin,
                  e.modulate, scale,     {e.uv_min.x - a_min.x * scale.x, e.uv_min.y - a_min.y * scale.y}};
    }
    _batches.push_back(b);
    _stats.items += static_cast<int>(run);
    _stats.instanced += static_cast<int>(run);
    return j - k;
}

void CanvasRenderer::emit(const Entry& e) {
    const DrawList& list = e.drawing();
    if (list.is_empty()) return;
    if (e.clip && (e.clip->w <= 0 || e.clip->h <= 0)) return;  // clipped away entirely
    ++_stats.items;
    const uint32_t vbase = static_cast<uint32_t>(_vertices.size());
    // Straight into the frame's buffers: grown once, written through pointers.
    const auto src = list.vertices();
    _vertices.resize(vbase + src.size());
    Vertex* const out = _vertices.data() + vbase;
    place_vertices(out, src.data(), src.size(), e.xform, e.modulate);
    const auto idx_src = list.indices();
    const ShaderMaterial* mat = e.material;
    if (mat && !mat->shader()) mat = nullptr;
    const BlendMode blend = e.blend;
    // Untextured runs ignore the filter, so they still merge with their neighbours.
    const TextureFilter filter = e.filter == TextureFilter::Inherit ? TextureFilter::Linear : e.filter;
    const auto cmds = list.commands();
    for (size_t c = 0; c < cmds.size(); ++c) {
        const DrawList::Command& cmd = cmds[c];
        if (cmd.index_count == 0) continue;
        Vertex* const first = out + cmd.first_vertex;
        Vertex* const last = out + command_end(list, c);
        RenderBatch b;
        b.texture = resolve_view(cmd.texture.get(), first, last);
        b.material = mat;
        b.blend = blend;
        b.filter = b.texture ? filter : TextureFilter::Linear;
        b.clip = e.clip;
        b.first_index = static_cast<uint32_t>(_indices.size());
        if (!_batches.empty() && !_batches.back().same_state(b)) join_white(_batches.back(), b, first, last);
        if (_batches.empty() || !_batches.back().same_state(b)) _batches.push_back(b);
        const size_t at = _indices.size();
        _indices.resize(at + cmd.index_count);
        offset_indices(_indices.data() + at, idx_src.data() + cmd.first_index, cmd.index_count, vbase);
        _batches.back().index_count += cmd.index_count;
    }
}

// Plain shapes and a texture with a white texel (a glyph page) draw in one batch: the shapes' UVs
// point at the white texel. Text over its own backing, as on every note's key tag, then costs one
// draw call for a whole run instead of two per item.
void CanvasRenderer::join_white(RenderBatch& last, RenderBatch& next, Vertex* first, Vertex* end) {
    if (last.picture || next.picture || last.instance_count != 0 || last.material || next.material ||
        last.blend != next.blend || last.clip != next.clip ||
        (last.texture == nullptr) == (next.texture == nullptr))
        return;
    if (!last.texture) {
        // The batch so far is plain: it takes the texture, its vertices the white texel.
        const Vec2* white = next.texture->white_texel();
        if (!white) return;
        for (uint32_t i = 0; i < last.index_count; ++i) _vertices[_indices[last.first_index + i]].uv = *white;
        last.texture = next.texture;
        last.filter = next.filter;
        return;
    }
    const Vec2* white = last.texture->white_texel();
    if (!white) return;
    const Vec2 uv = *white;
    for (Vertex* v = first; v != end; ++v) v->uv = uv;
    next.texture = last.texture;
    next.filter = last.filter;
}

void CanvasRenderer::sort_by_z(const std::vector<Entry>& items) {
    const size_t n = items.size();
    _sorted.resize(n);
    if (n == 0) return;
    // The entries are read once, for their z: the counting passes below run over that copy.
    _zs.resize(n);
    int lo = items[0].z, hi = items[0].z, prev = items[0].z;
    bool ordered = true;
    for (size_t i = 0; i < n; ++i) {
        const int z = items[i].z;
        _zs[i] = z;
        ordered = ordered && z >= prev;
        prev = z;
        lo = std::min(lo, z);
        hi = std::max(hi, z);
    }
    if (ordered) {
        for (size_t i = 0; i < n; ++i) _sorted[i] = static_cast<uint32_t>(i);
        return;
    }
    // z is clamped to a small range: a counting sort is linear and keeps tree order within a z.
    _z_counts.assign(static_cast<size_t>(hi - lo) + 2, 0);
    for (const int z : _zs) ++_z_counts[static_cast<size_t>(z - lo) + 1];
    for (size_t b = 1; b < _z_counts.size(); ++b) _z_counts[b] += _z_counts[b - 1];
    for (size_t i = 0; i < n; ++i)
        _sorted[_z_counts[static_cast<size_t>(_zs[i] - lo)]++] = static_cast<uint32_t>(i);
}

CanvasRenderer::Entry& CanvasRenderer::at(std::vector<Entry>& items, size_t k) {
    Entry& e = items[_sorted[k]];
    if (k == _prepared) {  // runs look ahead one item at a time, so k never skips past _prepared
        // The items a few places on are fetched while this one is prepared: first the item, then,
        // once that has arrived, its drawing. Of a kept item only its drawing's generation is read.
        const bool carried = !_caching;  // kept entries carry what emission needs (see prepare)
        if (k + 8 < items.size()) {
            const Entry& ahead = items[_sorted[k + 8]];
            if ((ahead.kept || ahead.moved) && carried)
                __builtin_prefetch(&ahead.item->draw_list());
            else
                ahead.item->prefetch_render_state(false);
        }
        if (k + 4 < items.size()) {
            const Entry& ahead = items[_sorted[k + 4]];
            const Entry& before = items[_sorted[k + 3]];
            // A kept copy of the drawing before it most likely goes out as an instance of it: its
            // vertices are not read.
            const bool copy = (ahead.kept || ahead.moved) && carried && ahead.one_run &&
                              ahead.fingerprinted && before.fingerprinted && before.shape == ahead.shape;
            if (!copy) {
                // All of a small drawing (a key tag's some twenty vertices span nine lines): placing it
                // plainly reads every one of them, and a first line alone leaves the rest to wait.
                const DrawList& l = ahead.item->draw_list();
                prefetch_span(l.vertices().data(), l.vertices().size_bytes());
                prefetch_span(l.indices().data(), l.indices().size_bytes());
                __builtin_prefetch(l.commands().data());
            }
        }
        prepare(e);
        ++_prepared;
    }
    return e;
}

void CanvasRenderer::set_still_caching(bool on) {
    _caching = on;
    _pictures.clear();
}

void CanvasRenderer::emit_range(std::vector<Entry>& items, size_t k, size_t end) {
    _emit_end = end;
    while (k < end) {
        const size_t run = emit_instanced(items, k);
        if (run == 0) emit(items[_sorted[k++]]);
        k += run;
    }
}

void CanvasRenderer::emit_picture(uint32_t slot, const ClipRect& r) {
    const uint32_t v = static_cast<uint32_t>(_vertices.size());
    const float x0 = static_cast<float>(r.x), y0 = static_cast<float>(r.y);
    const float x1 = static_cast<float>(r.x + r.w), y1 = static_cast<float>(r.y + r.h);
    // A target's first row is its bottom one: the window's top edge takes the picture's top (v = 1).
    _vertices.push_back({{x0, y0}, {0.0f, 1.0f}, Color{}});
    _vertices.push_back({{x1, y0}, {1.0f, 1.0f}, Color{}});
    _vertices.push_back({{x1, y1}, {1.0f, 0.0f}, Color{}});
    _vertices.push_back({{x0, y1}, {0.0f, 0.0f}, Color{}});
    RenderBatch b;
    b.picture = slot + 1;
    b.filter = TextureFilter::Nearest;
    b.first_index = static_cast<uint32_t>(_indices.size());
    b.index_count = 6;
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) _indices.push_back(v + i);
    _batches.push_back(b);
}

void CanvasRenderer::emit_still_run(std::vector<Entry>& items, size_t k, size_t end, uint64_t key) {
    size_t drawing = 0;
    for (size_t i = k; i < end; ++i) drawing += !items[_sorted[i]].drawing().is_empty();
    // The picture that shows this run already; else a free one: one laid neither this frame nor the
    // last, a new one, or one laid last frame only (its run has not come this frame, yet).
    constexpr size_t NONE = ~size_t{0};
    size_t slot = NONE;
    // Only one laid last frame: the backend lets go of a picture the frame it is not laid, so a
    // run that comes back after a gap (an item hidden for a frame) is drawn into a picture anew.
    for (size_t i = 0; i < _pictures.size() && slot == NONE; ++i)
        if (_pictures[i].key == key && _pictures[i].frame + 1 == _frame) slot = i;
    if (slot != NONE) {
        _pictures[slot].frame = _frame;
        _layers_out.push_back({static_cast<uint32_t>(slot), _pictures[slot].rect, false, 0, 0});
        emit_picture(static_cast<uint32_t>(slot), _pictures[slot].rect);
        ++_stats.pictures;
        _stats.pictured_items += static_cast<int>(drawing);
        return;
    }
    // A run gets a picture only once it has come unchanged two frames running: while things settle
    // (an intro, a panel popping in) runs come and go every frame, and drawing each of them twice,
    // into a picture that is dropped the next frame, would cost more than it saves.
    _seen_runs.push_back(key);
    if (std::find(_seen_before.begin(), _seen_before.end(), key) == _seen_before.end()) {
        emit_range(items, k, end);
        return;
    }
    for (size_t i = 0; i < _pictures.size() && slot == NONE; ++i)
        if (_pictures[i].frame + 1 < _frame) slot = i;
    if (slot == NONE && _pictures.size() < MAX_PICTURES) {
        slot = _pictures.size();
        _pictures.emplace_back();
    }
    for (size_t i = 0; i < _pictures.size() && slot == NONE; ++i)
        if (_pictures[i].frame != _frame) slot = i;
    if (slot == NONE) {
        emit_range(items, k, end);
        return;
    }
    // Drawn as usual, but into the picture's own list of batches.
    std::swap(_batches, _picture_batches);
    _batches.clear();
    emit_range(items, k, end);
    ClipRect rect;
    for (const RenderBatch& b : _batches)
        if (const std::optional<ClipRect> r = batch_bounds(_vertices, _indices, _instances, b))
            rect = unite(rect, *r);
    // Sizes in steps, so that a run that grows a little keeps its target.
    constexpr int STEP = 64;
    rect.w = (rect.w + STEP - 1) / STEP * STEP, rect.h = (rect.h + STEP - 1) / STEP * STEP;
    rect = intersect(rect, {0, 0, _width, _height});
    const uint32_t first = static_cast<uint32_t>(_layer_batches.size());
    const uint32_t count = static_cast<uint32_t>(_batches.size());
    _layer_batches.insert(_layer_batches.end(), _batches.begin(), _batches.end());
    std::swap(_batches, _picture_batches);
    if (rect.w <= 0 || rect.h <= 0) {  // nothing of it on screen
        _layer_batches.resize(first);
        _pictures[slot] = {};
        return;
    }
    _pictures[slot] = {key, rect, _frame};
    _layers_out.push_back({static_cast<uint32_t>(slot), rect, true, first, count});
    emit_picture(static_cast<uint32_t>(slot), rect);
    ++_stats.pictures;
    ++_stats.picture_redraws;
    _stats.pictured_items += static_cast<int>(drawing);
}

void CanvasRenderer::build(Node* root, int width, int height) {
    if (width != _width || height != _height) _pictures.clear();
    _width = width;
    _height = height;
    _stats = {};
    ++_frame;
    _layers_out.clear();
    _layer_batches.clear();
    std::swap(_seen_before, _seen_runs);
    _seen_runs.clear();
    _vertices.clear();
    _indices.clear();
    _batches.clear();
    _instances.clear();
    // Last frame's items stay for the subtrees that did not change since it began.
    if (_prev_items.size() < _layers.size()) _prev_items.resize(_layers.size());
    for (size_t i = 0; i < _layer_count; ++i) std::swap(_layers[i].items, _prev_items[i]);
    // Kept subtrees must not have changed since the last frame began.
    _since = std::exchange(_started, Node::advance_render_epoch());
    _layer_count = 0;
    _order = 0;
    _screen = root && root->tree() ? root->tree()->screen_transform() : Transform2D{};
    if (root) {
        const size_t base = add_layer(0, nullptr, _screen);
        const Transform2D xf = _layers[base].base;
        collect_children(root, base, xf, {}, std::nullopt, TextureFilter::Linear, 0);
    }
    // Layers are few: an insertion sort keeps equal layers in tree order without a scratch buffer.
    _layer_order.clear();
    for (size_t i = 0; i < _layer_count; ++i) {
        size_t at_pos = _layer_order.size();
        _layer_order.push_back(i);
        while (at_pos > 0 && _layers[_layer_order[at_pos - 1]].layer > _layers[i].layer) {
            _layer_order[at_pos] = _layer_order[at_pos - 1];
            --at_pos;
        }
        _layer_order[at_pos] = i;
    }
    for (size_t li : _layer_order) {
        auto& items = _layers[li].items;
        sort_by_z(items);
        _prepared = 0;
        const size_t n = items.size();
        if (!_caching) {
            emit_range(items, 0, n);
            continue;
        }
        // Changed items as usual, runs of still ones from their pictures.
        for (size_t k = 0; k < n;) {
            const size_t live = k;
            while (k < n && !at(items, k).still) ++k;
            if (k > live) emit_range(items, live, k);
            const size_t still = k;
            uint64_t key = 0x9e3779b97f4a7c15ULL;
            size_t drawing = 0;
            for (; k < n && at(items, k).still; ++k) {
                const Entry& e = items[_sorted[k]];
                if (e.drawing().is_empty()) continue;
                key = mix(key, e.item->render_cache().drawn);
                ++drawing;
            }
            if (drawing >= MIN_PICTURE_ITEMS)
                emit_still_run(items, still, k, key);
            else if (k > still)
                emit_range(items, still, k);
        }
    }
    _stats.draw_calls = static_cast<int>(_batches.size() + _layer_batches.size());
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
    f.layers = _layers_out;
    f.layer_batches = _layer_batches;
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
