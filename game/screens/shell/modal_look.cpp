/*
 * Stateless helpers that style a modal overlay and run its tweens: pop_in hides the overlay,
 * starts the fade and growth and sets the panel's pivot a little later, and pop_out shrinks the
 * panel about that pivot before the overlay is freed.
 */
#include "game/screens/shell/modal_look.h"

#include "platform/scene/tween_helpers.h"
#include "platform/ui/control.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv::modal_look {

void fill_parent(Control& c) {
    c.set_anchors_preset(LayoutPreset::FullRect);
    c.set_offsets(0, 0, 0, 0);
}

std::shared_ptr<StyleBoxFlat> flat_box(Color bg, Color border, int width, int radius, float margin) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = bg;
    s->border_color = border;
    s->set_border_width_all(width);
    s->set_corner_radius_all(radius);
    // A margin of 0 or less leaves the box's default content margins untouched.
    if (margin > 0.0f) s->set_content_margin_all(margin);
    return s;
}

void pop_in(Control& overlay, PanelContainer* panel, float start_scale) {
    overlay.set_modulate(Color(1, 1, 1, 0));
    Tween* tw = overlay.create_tween();
    tw->set_parallel(true);
    tween_alpha(*tw, &overlay, 1.0f, 0.18);
    if (!panel) return;
    panel->set_scale({start_scale, start_scale});
    tween_scale(*tw, panel, Vec2{1, 1}, 0.38).set_trans(Trans::Back).set_ease(Ease::Out);
    // The panel's size is known once the layout has run.
    WeakRef<PanelContainer> ref(panel);
    // The reference is weak because the panel may be gone when this runs; a 400 by 300 panel gets
    // the pivot (200, 150).
    overlay.call_deferred([ref] {
        if (PanelContainer* q = ref.get()) q->set_pivot_offset(q->size() * 0.5f);
    });
}

void pop_out(Control& overlay, PanelContainer* panel, Signal<>& closed) {
    Tween* tw = overlay.create_tween();
    tw->set_parallel(true);
    tween_alpha(*tw, &overlay, 0.0f, 0.14);
    if (panel) tween_scale(*tw, panel, Vec2{0.97f, 0.97f}, 0.14);
    // The signal belongs to the overlay, so it is emitted first and the overlay is queued for
    // deletion after it.
    tw->finished.connect(&overlay, [&overlay, &closed] {
        closed.emit();
        overlay.queue_free();
    });
}

}  // namespace qv::modal_look
