/*
 * Turns a node tree into one flat list in drawing order. A depth-first walk numbers the nodes and
 * hands layer, z and visibility down to the children, then build sorts on those numbers. The
 * member counters restart with each build, so a walk has to begin there.
 */
#include "platform/ui/draw_order.h"

#include <algorithm>

#include "platform/render/canvas_item.h"
#include "platform/render/canvas_layer.h"
#include "platform/scene/node.h"

namespace qv {

void DrawOrder::build(Node* root) {
    _entries.clear();
    _seq = 0;
    _layer_seq = 0;
    if (!root) return;
    visit_children(root, 0, _layer_seq++, 0, true);
    // The base canvas holds layer_seq 0, so a CanvasLayer numbered 0 still sorts after it. seq is
    // unique, which leaves no ties.
    std::sort(_entries.begin(), _entries.end(), [](const Entry& a, const Entry& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.layer_seq != b.layer_seq) return a.layer_seq < b.layer_seq;
        if (a.z != b.z) return a.z < b.z;
        return a.seq < b.seq;
    });
}

void DrawOrder::visit_children(Node* parent, int layer, uint32_t layer_seq, int z, bool drawn) {
    for (const auto& child : parent->children()) visit(child.get(), layer, layer_seq, z, drawn);
}

void DrawOrder::visit(Node* node, int layer, uint32_t layer_seq, int z, bool drawn) {
    if (auto* cl = dynamic_cast<CanvasLayer*>(node)) {
        const uint32_t own = _layer_seq++;
        const bool shown = drawn && cl->is_visible();
        _entries.push_back({node, cl->layer(), own, 0, _seq++, shown});
        visit_children(node, cl->layer(), own, 0, shown);
        return;
    }
    if (auto* item = dynamic_cast<CanvasItem*>(node)) {
        // Under a parent at z 5, an index of 3 gives 8 when relative and 3 when not, before
        // clamping.
        const int own_z = std::clamp(item->is_z_relative() ? z + item->z_index() : item->z_index(),
                                     CanvasItem::Z_MIN, CanvasItem::Z_MAX);
        const bool shown = drawn && item->is_visible() && !item->is_queued_for_deletion();
        // Children shown behind the item come before it, the others after it.
        for (const auto& child : node->children()) {
            auto* ci = dynamic_cast<CanvasItem*>(child.get());
            if (ci && ci->is_show_behind_parent()) visit(ci, layer, layer_seq, own_z, shown);
        }
        // seq is taken between the two child loops. z is compared first, so a behind child with a
        // higher z still lands over the item.
        _entries.push_back({node, layer, layer_seq, own_z, _seq++, shown});
        for (const auto& child : node->children()) {
            auto* ci = dynamic_cast<CanvasItem*>(child.get());
            if (ci && ci->is_show_behind_parent()) continue;
            visit(child.get(), layer, layer_seq, own_z, shown);
        }
        return;
    }
    // A plain node breaks the item chain: its children start again at z 0 of the layer.
    _entries.push_back({node, layer, layer_seq, 0, _seq++, drawn});
    visit_children(node, layer, layer_seq, 0, drawn);
}

}  // namespace qv
