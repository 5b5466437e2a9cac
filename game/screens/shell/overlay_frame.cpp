/*
 * Builds and animates the common frame of an overlay. build lays out the dimmer, host, panel and
 * column with the dimmer fully transparent, so nothing darkens until intro runs. intro fades the
 * dimmer at once but animates the panel only after a deferred call, when its size can be read.
 * outro fades the root, which takes the dimmer and panel with it, and then hands control back
 * through the callback.
 */
#include "game/screens/shell/overlay_frame.h"

#include <memory>

#include "game/ui_kit/ui_kit.h"
#include "platform/core/object.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

OverlayFrame OverlayFrame::build(Control* root, const OverlayFrameLook& look) {
    OverlayFrame f;
    root->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    root->set_mouse_filter(MouseFilter::Stop);
    // The colour is made opaque because the dimming strength comes from modulate alone; an alpha
    // given in dim_color has no effect.
    f.dimmer = root->make_child<ColorRect>(look.dim_color.with_alpha(1.0f), "Dimmer");
    f.dimmer->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    f.dimmer->set_mouse_filter(MouseFilter::Stop);
    f.dimmer->set_modulate(Color(1, 1, 1, 0));
    f.host = root->make_child<CenterContainer>("Host");
    f.host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The host covers the whole window above the dimmer, so it ignores the pointer and lets
    // presses beside the panel reach the dimmer.
    f.host->set_mouse_filter(MouseFilter::Ignore);
    f.panel = f.host->make_child<PanelContainer>("Panel");
    f.panel->set_custom_minimum_size(look.min_size);
    f.panel->set_mouse_filter(MouseFilter::Stop);
    // Without a kit the frame is still complete, only with the default panel look and no fitting
    // to the window.
    UiKit* kit = UiKit::get();
    if (kit) {
        f.panel->add_theme_stylebox_override("panel",
                                             kit->glass_style(look.accent, look.fill_alpha, look.radius));
        kit->add_liquid_glass(f.panel, look.accent, look.glass_radius, look.glass_strength, look.noise_index);
        kit->add_panel_backing(f.panel, look.backing, look.backing_alpha, 0);
    }
    f.column = f.panel->make_child<VBoxContainer>("Column");
    f.column->add_theme_constant_override("separation", look.separation);
    if (kit) kit->fit_panel_to_viewport(f.host, f.panel);
    return f;
}

void OverlayFrame::intro(Control* root, float dim_alpha, double dim_time, float start_scale,
                         double scale_time) const {
    tween_alpha(*root->create_tween(), dimmer, dim_alpha, dim_time);
    panel->set_modulate(Color(1, 1, 1, 0));
    panel->set_scale({start_scale, start_scale});
    WeakRef<PanelContainer> wp(panel);
    WeakRef<Control> wr(root);
    // Captures weak references and the time, not this, so the frame object may be gone by then; if
    // the root or the panel has been freed, nothing happens.
    root->call_deferred([wp, wr, scale_time] {
        PanelContainer* p = wp.get();
        Control* r = wr.get();
        if (!p || !r) return;
        // The pivot must be set before the scale tween starts, or the panel would grow from its
        // corner.
        p->set_pivot_offset(p->size() * 0.5f);
        Tween* t = r->create_tween();
        t->set_parallel(true);
        tween_alpha(*t, p, 1.0f, 0.2);
        tween_scale(*t, p, {1.0f, 1.0f}, scale_time).set_trans(Trans::Back).set_ease(Ease::Out);
    });
}

void OverlayFrame::outro(Control* root, double fade, float end_scale, double scale_time,
                         std::function<void()> done) const {
    // Centred again because the panel's size may have changed since the intro.
    panel->set_pivot_offset(panel->size() * 0.5f);
    Tween* t = root->create_tween();
    t->set_parallel(true);
    tween_alpha(*t, root, 0.0f, fade);
    tween_scale(*t, panel, {end_scale, end_scale}, scale_time).set_trans(Trans::Quad).set_ease(Ease::In);
    // The longer of the two times decides when this fires: a fade of 0.2 s with a scale time of
    // 0.3 s ends after 0.3 s.
    t->finished.connect(root, std::move(done));
}

}  // namespace qv
