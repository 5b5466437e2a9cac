#pragma once
// CanvasItem: a node that draws. Visibility, tints, z order, a local transform (subclasses define it),
// texture filter, clipping, a shader material and a blend mode. Drawing is retained: `_draw` records
// into the item's DrawList only after queue_redraw() (and once when the item enters the tree).
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/core/color.h"
#include "platform/core/rect2.h"
#include "platform/core/transform2d.h"
#include "platform/render/draw_list.h"
#include "platform/render/shader_material.h"
#include "platform/scene/node.h"

namespace qv {

class CanvasLayer;

enum class BlendMode : uint8_t { Mix, Add };
enum class TextureFilter : uint8_t { Inherit, Nearest, Linear, LinearMipmap };

class CanvasItem : public Node {
  public:
    static constexpr int Z_MIN = -4096;
    static constexpr int Z_MAX = 4096;

    explicit CanvasItem(std::string name = {});
    ~CanvasItem() override;
    [[nodiscard]] const char* class_name() const override { return "CanvasItem"; }

    // Visibility
    void set_visible(bool visible);
    [[nodiscard]] bool is_visible() const { return _visible; }
    [[nodiscard]] bool is_visible_in_tree() const;  // this and every canvas ancestor up to the layer
    void show() { set_visible(true); }
    void hide() { set_visible(false); }

    // Tints: modulate multiplies this item and its children; self_modulate only this item's drawing.
    void set_modulate(Color c) {
        if (c != _modulate) _modulate = c, mark_render_changed();
    }
    [[nodiscard]] Color modulate() const { return _modulate; }
    void set_self_modulate(Color c) {
        if (c != _self_modulate) _self_modulate = c, mark_render_changed();
    }
    [[nodiscard]] Color self_modulate() const { return _self_modulate; }

    // Order: z index adds to the parent's when relative; behind-parent draws before the parent.
    void set_z_index(int z);
    [[nodiscard]] int z_index() const { return _z_index; }
    void set_z_as_relative(bool on) {
        if (on != _z_relative) _z_relative = on, mark_render_changed();
    }
    [[nodiscard]] bool is_z_relative() const { return _z_relative; }
    void set_show_behind_parent(bool on) {
        if (on != _behind_parent) _behind_parent = on, mark_render_changed();
    }
    [[nodiscard]] bool is_show_behind_parent() const { return _behind_parent; }

    // Transforms
    [[nodiscard]] virtual Transform2D get_transform() const { return {}; }  // relative to the parent item
    [[nodiscard]] Transform2D get_global_transform() const;  // up to the canvas layer (layer space)
    [[nodiscard]] Transform2D get_canvas_transform() const;  // layer space -> window pixels
    [[nodiscard]] Transform2D get_global_transform_with_canvas() const;  // local -> window pixels
    // Local -> design units: the space pointer events arrive in (the window's content scaling is
    // already undone by the input layer, so it must not be undone again here).
    [[nodiscard]] Transform2D get_global_transform_in_design() const;
    [[nodiscard]] Vec2 to_global(Vec2 local) const { return get_global_transform().xform(local); }
    [[nodiscard]] Vec2 to_local(Vec2 global) const { return get_global_transform().xform_inv(global); }
    // The tree's design-space-to-pixels transform (content scaling), shared by every layer; plain
    // design units outside a tree.
    [[nodiscard]] Transform2D screen_transform() const;
    [[nodiscard]] CanvasItem* parent_item() const;    // nearest CanvasItem parent below the layer
    [[nodiscard]] CanvasLayer* canvas_layer() const;  // nearest enclosing layer (null = the base canvas)

    // Texture filter (Inherit takes the parent's; the base is Linear)
    void set_texture_filter(TextureFilter f) {
        if (f != _filter) _filter = f, mark_render_changed();
    }
    [[nodiscard]] TextureFilter texture_filter() const { return _filter; }

    // Clip this item and its descendants to a rectangle in local space (none = no clip).
    void set_clip_rect(std::optional<Rect2> rect) {
        _clip = rect;
        mark_render_changed();
    }
    [[nodiscard]] const std::optional<Rect2>& clip_rect() const { return _clip; }

    // Material and blending (the material is shared if the same instance is set on several items)
    void set_material(std::shared_ptr<ShaderMaterial> m) {
        _material = std::move(m);
        mark_render_changed();
    }
    [[nodiscard]] const std::shared_ptr<ShaderMaterial>& material() const { return _material; }
    void set_blend_mode(BlendMode mode) {
        if (mode != _blend) _blend = mode, mark_render_changed();
    }
    [[nodiscard]] BlendMode blend_mode() const { return _blend; }

    // Retained drawing
    void queue_redraw() {
        if (!_redraw) _redraw = true, mark_render_changed();
    }
    [[nodiscard]] bool is_redraw_queued() const { return _redraw; }
    // Records again if a redraw is queued; returns the item's drawing. Called by the renderer.
    const DrawList& update_draw_list() {
        return update_draw_list(_list_scale, _list_axis_aligned, _list_origin);
    }
    // The same, for drawing at `raster_scale` device pixels per local unit, with local axes on the
    // window's axes or not: a list that depends on the scale (text, soft edges) is recorded again
    // when it moved by more than a percent, one that depends on the alignment when that flips, one
    // that depends on where its origin falls inside a device pixel (text) when that moved.
    // `glyphs` and `glyph_cache` are the recorder's text scratch and glyph images, lent to the list
    // while it records.
    const DrawList& update_draw_list(float raster_scale, bool axis_aligned = true, Vec2 origin_fraction = {},
                                     GlyphScratch* glyphs = nullptr, GlyphCache* glyph_cache = nullptr);
    [[nodiscard]] DrawList& draw_list() { return _list; }  // valid during `draw`
    // Whether the drawing was recorded with its local axes on the window's.
    [[nodiscard]] bool recorded_axis_aligned() const { return _list_axis_aligned; }
    // False when the drawing is empty and neither a queued redraw nor a change of raster could fill
    // it at the next update: the renderer then leaves the item out (its children still draw).
    [[nodiscard]] bool may_draw() const {
        return _redraw || !_list.is_empty() || _list.uses_raster_scale() || _list.uses_raster_alignment() ||
               _list.uses_raster_origin();
    }

    // What the renderer knows of this item's drawing: a fingerprint of its content, redone only when
    // it is recorded again, so runs of items drawing the same thing can be drawn as instances.
    struct RenderCache {
        uint64_t generation = 0;  // of the draw list the fingerprint belongs to (0 = none yet)
        // Its content with the texture coordinates taken within their box (uv_min, size uv_size):
        // equal for drawings that differ at most in which cell of a texture they show.
        uint64_t shape = 0;
        Vec2 uv_min, uv_size;
        uint64_t drawn = 0;  // how the item was drawn last frame (list, placement, tints, textures)
    };
    [[nodiscard]] RenderCache& render_cache() { return _cache; }

    // What a renderer's walk found below this item in its last frame, kept while nothing there
    // changes (see Node::mark_render_changed): the walk then takes its items from that frame.
    struct WalkMemo {
        uint64_t renderer = 0;  // the renderer and frame it belongs to (0 = none)
        uint64_t frame = 0;
        uint32_t layer = 0;  // where its items sit in that frame's lists
        uint32_t first = 0;
        uint32_t count = 0;
        // What the walk brought down from above
        Transform2D parent_xf;
        Color modulate;
        int32_t clip[4] = {};
        bool has_clip = false;
        TextureFilter filter = TextureFilter::Inherit;
        int z = 0;
        // Of an item without children: its own placement and whether it may draw, so that when only
        // what it inherits changed (its parent moved), its entry is placed anew without the walk.
        bool leaf = false;
        bool may_draw = false;
        Transform2D local;
    };
    [[nodiscard]] WalkMemo& walk_memo() { return _walk; }
    // Whether get_transform() reads only state whose setters mark the change: only then may a
    // renderer keep this item's subtree between frames.
    [[nodiscard]] bool is_transform_tracked() const { return _transform_tracked; }

  protected:
    void set_transform_tracked(bool on) { _transform_tracked = on; }
    virtual void _draw(DrawList& list) {}
    virtual void _visibility_changed() {}  // after set_visible changed the flag (layout reacts)
    void _enter_tree() override {
        _redraw = true;
        mark_render_changed();
    }

  private:
    // The state the renderer reads every frame comes first, in as few cache lines as it takes: a
    // frame walks thousands of items and waits mostly on memory.
    Color _modulate;
    Color _self_modulate;
    int _z_index = 0;
    bool _z_relative = true;
    bool _behind_parent = false;
    bool _visible = true;
    bool _redraw = true;
    BlendMode _blend = BlendMode::Mix;
    TextureFilter _filter = TextureFilter::Inherit;
    bool _list_axis_aligned = true;
    bool _transform_tracked = false;
    float _list_scale = 1.0f;  // the raster the list was recorded at
    Vec2 _list_origin;         // and the fraction of a device pixel its origin fell on
    std::optional<Rect2> _clip;
    std::shared_ptr<ShaderMaterial> _material;
    RenderCache _cache;
    WalkMemo _walk;  // before the list, so that the walk's prefetch of the frame state takes it too
    DrawList _list;

  public:
    Signal<> draw;  // emitted while recording, after _draw; receivers may add to draw_list()

    // Asks for the fields the renderer is about to read (a hint for speed, nothing else): the
    // frame state and, with `derived`, the first fields of the subclass (a Node2D's placement).
    void prefetch_render_state(bool derived) const {
        const char* from = reinterpret_cast<const char*>(&_modulate);
        const char* to = reinterpret_cast<const char*>(&_list) + DrawList::HOT_BYTES;
        for (const char* p = from; p < to; p += 64) __builtin_prefetch(p);
        __builtin_prefetch(to - 1);
        if (derived) __builtin_prefetch(reinterpret_cast<const char*>(this) + sizeof(CanvasItem));
    }
};

}  // namespace qv
