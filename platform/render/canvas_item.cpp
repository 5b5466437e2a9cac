/*
 * Works out an item's visibility and placement by walking up its ancestors on each call, with no
 * result cached, and keeps its recorded drawing current. Placement builds up in stages: parent
 * items lead to layer space, the layer's transform to design units, the tree's screen transform to
 * pixels. Recording is lazy: the stored list is returned as it is until a redraw is queued or the
 * raster it depends on has moved.
 */
#include "platform/render/canvas_item.h"

#include <algorithm>
#include <cmath>

#include "platform/render/canvas_layer.h"
#include "platform/scene/scene_tree.h"

namespace qv {

CanvasItem::CanvasItem(std::string name) : Node(std::move(name), DrawKind::Item) {}
CanvasItem::~CanvasItem() = default;

Transform2D CanvasItem::screen_transform() const {
    return tree() ? tree()->screen_transform() : Transform2D{};
}

void CanvasItem::set_visible(bool visible) {
    if (_visible == visible) return;
    _visible = visible;
    _visibility_changed();
}

bool CanvasItem::is_visible_in_tree() const {
    for (const Node* n = this; n; n = n->parent()) {
        if (const auto* ci = dynamic_cast<const CanvasItem*>(n)) {
            // Plain nodes match neither cast and are passed over, so a hidden item still hides
            // what lies below a plain node.
            if (!ci->_visible) return false;
        } else if (const auto* layer = dynamic_cast<const CanvasLayer*>(n)) {
            return layer->is_visible();
        }
    }
    return true;
}

void CanvasItem::set_z_index(int z) {
    _z_index = std::clamp(z, Z_MIN, Z_MAX);
}

// Looks at the direct parent only: a plain node in between ends the chain, and the item is then
// placed straight in layer space, as in the renderer's walk.
CanvasItem* CanvasItem::parent_item() const {
    Node* p = parent();
    if (!p || p->is<CanvasLayer>()) return nullptr;
    return dynamic_cast<CanvasItem*>(p);
}

CanvasLayer* CanvasItem::canvas_layer() const {
    for (Node* n = parent(); n; n = n->parent())
        if (auto* layer = dynamic_cast<CanvasLayer*>(n)) return layer;
    return nullptr;
}

Transform2D CanvasItem::get_global_transform() const {
    Transform2D t = get_transform();
    // Ancestors multiply on the left: an item at (5, 0) under a parent scaled by 2 at (10, 0)
    // lands at (20, 0).
    for (const CanvasItem* p = parent_item(); p; p = p->parent_item()) t = p->get_transform() * t;
    return t;
}

Transform2D CanvasItem::get_canvas_transform() const {
    const CanvasLayer* layer = canvas_layer();
    return layer ? screen_transform() * layer->transform() : screen_transform();
}

Transform2D CanvasItem::get_global_transform_with_canvas() const {
    return get_canvas_transform() * get_global_transform();
}

Transform2D CanvasItem::get_global_transform_in_design() const {
    const CanvasLayer* layer = canvas_layer();
    return layer ? layer->transform() * get_global_transform() : get_global_transform();
}

const DrawList& CanvasItem::update_draw_list(float raster_scale, bool axis_aligned, Vec2 origin_fraction,
                                             GlyphScratch* glyphs, GlyphCache* glyph_cache) {
    // Written as a negated test so that NaN is caught too.
    if (!(raster_scale > 0.0f) || !std::isfinite(raster_scale)) raster_scale = 1.0f;
    if (!std::isfinite(origin_fraction.x) || !std::isfinite(origin_fraction.y)) origin_fraction = {};
    constexpr float ORIGIN_STEP = 1.0f / 64.0f;  // finer than a glyph's subpixel bin
    // Compared with the values of the last recording, not the last call, so slow drift adds up:
    // recorded at scale 2, a list is kept at 2.01 but redone at 2.03.
    const bool rescaled =
        (_list.uses_raster_scale() && std::fabs(raster_scale - _list_scale) > 0.01f * _list_scale) ||
        (_list.uses_raster_alignment() && axis_aligned != _list_axis_aligned) ||
        (_list.uses_raster_origin() && (std::fabs(origin_fraction.x - _list_origin.x) > ORIGIN_STEP ||
                                        std::fabs(origin_fraction.y - _list_origin.y) > ORIGIN_STEP));
    if (_redraw || rescaled) {
        // Cleared before recording, so a queue_redraw() made from _draw or a receiver holds for
        // the next update.
        _redraw = false;
        _list_scale = raster_scale;
        _list_axis_aligned = axis_aligned;
        _list_origin = origin_fraction;
        _list.clear();
        _list.set_raster(raster_scale, axis_aligned, origin_fraction);
        _list.lend_glyph_scratch(glyphs);
        _list.lend_glyph_cache(glyph_cache);
        _draw(_list);
        draw.emit();
        // Taken back only after the signal, since receivers may still add text; the list must not
        // keep pointers it does not own.
        _list.lend_glyph_scratch(nullptr);
        _list.lend_glyph_cache(nullptr);
        _list.draw_set_transform_matrix({});
    }
    return _list;
}

}  // namespace qv
