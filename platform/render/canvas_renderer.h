#pragma once
// CanvasRenderer: walks the tree, collects visible canvas items in layer, tree and z order, records
// the ones with a queued redraw, transforms their draw lists into one vertex buffer and merges
// consecutive runs with the same texture, material, blend, filter and clip into batches. A run of
// items whose drawings are identical (notes, sprites of one texture) goes out once, in local space,
// with a transform per item: the GPU places the copies, so their vertices are not redone each frame.
// A short run that the batch before could take goes out plainly in it, unless its vertices are many.
// Items drawing nothing (holder nodes, items tinted fully transparent) are left out and do not break
// such a run. Items whose shader reads positions in the item's own space go out as one instance each.
// Buffers are kept between frames, so a steady scene allocates nothing. A frame of thousands of
// items waits mostly on memory, so the walk and the emission ask for the nodes a few places ahead.
// With still caching on, a run of items that drew exactly the same last frame is drawn once into a
// picture of its own and then laid over the frame as one quad while it stays so; items whose
// shaders read the time or the screen, and items that changed, are drawn as usual in between.
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/render/glyph_cache.h"
#include "platform/render/render_backend.h"
#include "platform/scene/node.h"
#include "platform/text/glyph_quad.h"

namespace qv {

class CanvasLayer;
class SceneTree;

struct RenderStats {
    int draw_calls = 0;
    int instanced = 0;  // items drawn as instances
    int items = 0;      // items drawn
    int redraws = 0;    // items that recorded their drawing this frame
    int vertices = 0;
    int indices = 0;
    int pictures = 0;         // still runs laid over the frame from their pictures
    int picture_redraws = 0;  // of them, drawn again this frame
    int pictured_items = 0;   // items inside those pictures
    int kept = 0;             // items the walk took from last frame's, their subtrees unchanged
    int moved = 0;            // of the others, unchanged items placed anew below a parent that changed
};

class CanvasRenderer {
  public:
    // Builds the frame for `root` at the given pixel size (does not draw).
    void build(Node* root, int width, int height);
    // build() then backend.render().
    void render(Node* root, int width, int height, RenderBackend& backend);

    // Headless runs: the tree's draw hook renders into `backend` at a fixed size (no window).
    void attach(SceneTree& tree, RenderBackend& backend, int width, int height);

    // Draw still runs from pictures (the backend must draw FrameData::layers). Off by default.
    void set_still_caching(bool on);
    [[nodiscard]] bool still_caching() const { return _caching; }
    static constexpr size_t MAX_PICTURES = 8;
    static constexpr size_t MIN_PICTURE_ITEMS = 3;  // shorter still runs are drawn as usual

    // Take unchanged subtrees from last frame's walk (on by default). Off, every frame is walked
    // afresh and nothing is noted for later frames.
    void set_kept_walk(bool on) { _keep_walk = on; }

    void set_clear_color(Color c) { _clear = c; }
    void set_time(double seconds) { _time = seconds; }
    [[nodiscard]] const RenderStats& stats() const { return _stats; }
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
        bool still = false;    // drew the same last frame, and may be drawn from a picture
        bool kept = false;     // taken from last frame's walk: placed as then, its drawing as then
        bool one_run = false;  // its drawing is one run of one texture: it may go out as an instance
        // Taken from last frame's, its drawing as then, but placed anew below a parent that changed;
        // `turned` when its axes changed too (not only its origin), so its raster may have.
        bool moved = false;
        bool turned = false;
        // What emission reads of the item and its drawing, taken when it is prepared. A kept entry
        // carries them from last frame, so emitting it reads nothing more of the item than whether
        // its drawing is still the one they were taken from.
        BlendMode blend = BlendMode::Mix;
        bool fingerprinted = false;  // shape and the UV box hold the drawing's fingerprints
        int z = 0;                   // (after the flags, which then fill the space before it)
        const ShaderMaterial* material = nullptr;
        uint64_t generation = 0;  // of the drawing they were taken from
        uint32_t vertex_count = 0, index_count = 0;
        uint64_t shape = 0;
        Vec2 uv_min{}, uv_size{};
        [[nodiscard]] const DrawList& drawing() const { return item->draw_list(); }
    };
    static_assert(sizeof(Entry) <= 128, "an entry fits two cache lines");
    struct LayerEntry {
        int layer;
        uint32_t order;
        CanvasLayer* node;  // null = base canvas
        Transform2D base;   // layer space -> window pixels
        std::vector<Entry> items;
    };
    using Kind = Node::DrawKind;
    [[nodiscard]] static Kind kind_of(const Node* node) { return node->draw_kind(); }
    // The walk. Each returns whether what it found may be kept for the next frame (the subtree
    // holds only items whose every input marks its changes).
    bool collect_children(Node* node, size_t layer, Transform2D xf, Color modulate,
                          const std::optional<ClipRect>& clip, TextureFilter filter, int z);
    bool collect_node(Node* node, Kind kind, size_t layer, Transform2D xf, Color modulate,
                      const std::optional<ClipRect>& clip, TextureFilter filter, int z);
    bool collect_item(CanvasItem* item, size_t layer, Transform2D parent_xf, Color modulate,
                      const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z);
    // The item's subtree as the last frame found it, when nothing in it changed since and it
    // hangs below the same placement, tints, clip, filter and z; or, when only those changed and it
    // has no children, its entry of last frame placed and tinted anew.
    bool take_kept(CanvasItem* item, size_t layer, const Transform2D& parent_xf, Color modulate,
                   const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z);
    bool take_moved(CanvasItem* item, CanvasItem::WalkMemo& m, size_t layer, const Transform2D& parent_xf,
                    Color modulate, const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z);
    // Notes what the walk found below `item` (from `start` in the layer's items) for the next frame.
    void remember(CanvasItem* item, bool keep, size_t layer, size_t start, const Transform2D& parent_xf,
                  Color modulate, const std::optional<ClipRect>& clip, TextureFilter filter, int parent_z);
    size_t add_layer(int layer, CanvasLayer* node, const Transform2D& base);
    // Orders a layer's items by z, keeping tree order within a z (into _sorted).
    void sort_by_z(const std::vector<Entry>& items);
    // The k-th item in drawing order, its drawing brought up to date the first time it is asked for.
    Entry& at(std::vector<Entry>& items, size_t k);
    void prepare(Entry& e);
    // The item's fingerprints (see CanvasItem::RenderCache), brought up to its drawing, in the entry.
    static void fingerprints(Entry& e);
    void emit(const Entry& e);
    // A command's placed vertices [first, last): UVs of an atlas view moved into the atlas.
    static const Texture* resolve_view(const Texture* tex, Vertex* first, Vertex* last);
    void join_white(RenderBatch& last, RenderBatch& next, Vertex* first, Vertex* end);
    // Emits the items from the k-th in drawing order as one instanced batch when a long enough run
    // draws the same; returns how many items it took (0 = none).
    size_t emit_instanced(std::vector<Entry>& items, size_t k);
    // An item with a shader: drawn as a single instance (see emit_instanced).
    void emit_with_material(const Entry& e, const ShaderMaterial* material);
    // Items k..end-1 of the current layer in drawing order, as usual.
    void emit_range(std::vector<Entry>& items, size_t k, size_t end);
    // A still run: laid from its picture, drawn into a new one first when its content is new.
    void emit_still_run(std::vector<Entry>& items, size_t k, size_t end, uint64_t key);
    // What an item's drawing this frame depends on; equal from frame to frame = nothing changed.
    [[nodiscard]] static uint64_t drawn_signature(const Entry& e);
    void emit_picture(uint32_t slot, const ClipRect& rect);

    struct ChildRef {
        Node* node;
        Kind kind;
    };
    std::vector<ChildRef> _child_stack;
    std::vector<uint32_t> _sorted;    // drawing order of the current layer's items
    std::vector<uint32_t> _z_counts;  // counting sort buckets
    std::vector<int> _zs;             // the current layer's z, item by item
    size_t _prepared = 0;             // items of the current layer prepared, in drawing order
    std::vector<LayerEntry> _layers;
    size_t _layer_count = 0;
    std::vector<std::vector<Entry>> _prev_items;  // last frame's items, by its layer index
    // Tells this renderer's kept walks from another's (a renderer is neither copied nor moved).
    const uint64_t _id = next_id();
    static uint64_t next_id();
    bool _keep_walk = true;
    uint64_t _started = 0;    // render epoch at the start of this frame
    uint64_t _since = 0;      // and of the last one
    Transform2D _screen;      // the tree's content scaling, read once per build
    GlyphScratch _glyphs;     // lent to each list while it records its text
    GlyphCache _glyph_cache;  // the same: the glyph images of this renderer's frames
    std::vector<size_t> _layer_order;
    // Grown without filling: every vertex, index and instance is written right after the buffer grows.
    template <class T>
    struct Unfilled : std::allocator<T> {
        template <class U>
        struct rebind {
            using other = Unfilled<U>;
        };
        template <class U>
        void construct(U*) noexcept {}
        template <class U, class... Args>
        void construct(U* p, Args&&... args) {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<Vertex, Unfilled<Vertex>> _vertices;
    std::vector<uint32_t, Unfilled<uint32_t>> _indices;
    std::vector<RenderBatch> _batches;
    std::vector<RenderInstance, Unfilled<RenderInstance>> _instances;
    RenderStats _stats;
    bool _caching = false;
    size_t _emit_end = 0;  // emission looks no further than this item of the layer
    struct Picture {
        uint64_t key = 0;  // the run it shows (0 = none)
        ClipRect rect;
        uint64_t frame = 0;  // last frame it was laid
    };
    std::vector<Picture> _pictures;
    std::vector<CachedLayer> _layers_out;
    std::vector<RenderBatch> _layer_batches, _picture_batches;
    std::vector<uint64_t> _seen_runs, _seen_before;  // still runs without a picture, this frame and the last
    uint64_t _frame = 0;
    Color _clear{0.0f, 0.0f, 0.0f, 1.0f};
    double _time = 0.0;
    int _width = 0, _height = 0;
    uint32_t _order = 0;
};

}  // namespace qv
