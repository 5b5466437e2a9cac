/*
 * Runs the life of a modal document panel. Entering the tree reads the accent, lets the derived
 * class build its content through the helpers, then starts the pop-in and focuses the close
 * button. The button and Esc both lead to close_modal, which fades the panel out, emits closed and
 * queues the panel for deletion. Child controls are remembered through weak references, so the
 * accessors can return null.
 */
#include "game/screens/documents/document_panel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/screens/shell/modal_look.h"
#include "game/services/game_data.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/rich_text_label.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

DocumentPanel::DocumentPanel(std::string name, GameDataParts data)
    : Control(std::move(name)), _accent(UiKit::CYAN), _data(std::move(data)) {}

DocumentPanel::~DocumentPanel() = default;

// Copies the text piece by piece, writing the hex digits in place of each token. Channels are
// clamped and rounded: an accent of (0, 0.5, 1) becomes 0080ff. Text without a token comes back
// unchanged.
std::string DocumentPanel::with_accent(std::string_view text, Color accent) {
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Six digits and the terminator need seven bytes; the clamp in byte keeps each channel to two
    // digits.
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x%02x%02x", byte(accent.r), byte(accent.g), byte(accent.b));
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (true) {
        const size_t hit = text.find(HEADING_TOKEN, at);
        if (hit == std::string_view::npos) break;
        out.append(text.substr(at, hit - at));
        out.append(hex);
        at = hit + HEADING_TOKEN.size();
    }
    out.append(text.substr(at));
    return out;
}

void DocumentPanel::_enter_tree() {
    Control::_enter_tree();
    // Entering the tree again must not build a second set of children.
    if (_built) return;
    _built = true;
    // Read before build, because the shell's styles and the derived content take their tint from
    // it. Without a catalogue the cyan from the constructor stays.
    if (const SongCatalogue* catalogue = _data.catalogue()) _accent = catalogue->song_accent();
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    build();
    // Opening: fade the overlay in while the panel pops to full size about its centre.
    modal_look::pop_in(*this, _panel.get(), 0.94f);
    // Comes after build, which is where a derived panel registers its button; if it registered
    // none, focus is left alone.
    if (QuorvaleButton* b = _close_btn.get()) b->grab_focus();
}

// Children are added back to front: the dimmer first, then the host that centres the panel over
// it. Without a UI kit the panel still gets its column but no glass style and no fitting to the
// window.
BoxContainer* DocumentPanel::build_shell(Vec2 min_panel) {
    UiKit* kit = UiKit::get();
    auto* dim = make_child<ColorRect>(DIMMER, "Dimmer");
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Stop);
    auto* host = make_child<CenterContainer>("Host");
    host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The host covers the whole dimmer, so it ignores the mouse and leaves clicks beside the panel
    // to the dimmer, which stops them.
    host->set_mouse_filter(MouseFilter::Ignore);
    auto* panel = host->make_child<PanelContainer>("Panel");
    panel->set_custom_minimum_size(min_panel);
    _panel = WeakRef<PanelContainer>(panel);
    if (kit) {
        panel->add_theme_stylebox_override("panel", kit->glass_style(_accent, 0.88f, 18));
        kit->add_liquid_glass(panel, _accent, 18.0f, 0.9f, 0);
        kit->add_panel_backing(panel, "panel_lg", 0.14f);
    }
    auto* col = panel->make_child<VBoxContainer>("Column");
    col->add_theme_constant_override("separation", 14);
    if (kit) kit->fit_panel_to_viewport(host, panel, 16.0f);
    return col;
}

void DocumentPanel::add_document_area(BoxContainer* column, Vec2 min_area, float min_width) {
    auto* scroll = column->make_child<ScrollContainer>("DocumentArea");
    scroll->set_custom_minimum_size(min_area);
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    _scroll = WeakRef<ScrollContainer>(scroll);
    auto* view = scroll->make_child<RichTextLabel>("Document");
    view->set_custom_minimum_size({min_width, 0});
    view->set_h_size_flags(SIZE_EXPAND_FILL);
    // The view grows to the full height of its text, and the scroll area around it does the
    // scrolling. Horizontal scrolling is off, so long lines have to wrap.
    view->set_fit_content(true);
    view->set_autowrap_mode(true);
    view->add_theme_font_size_override("normal_font_size", 15);
    view->add_theme_font_size_override("bold_font_size", 17);
    view->add_theme_constant_override("line_separation", 6);
    view->add_theme_color_override("default_color", TEXT);
    if (const UiKit* kit = UiKit::get()) {
        if (kit->font_ui()) view->add_theme_font_override("normal_font", kit->font_ui());
        // No bold cut of the text face ships; the heavier tech face carries the bold lines.
        if (kit->font_alt()) view->add_theme_font_override("bold_font", kit->font_alt());
    }
    _doc = WeakRef<RichTextLabel>(view);
}

void DocumentPanel::set_close_button(QuorvaleButton* b) {
    _close_btn = WeakRef<QuorvaleButton>(b);
    // Connected once per call, so a derived panel should register its button a single time.
    if (b) b->pressed.connect(this, [this] { close_modal(); });
}

void DocumentPanel::close_modal() {
    // A second request during the fade is ignored, which keeps closed from being emitted twice.
    if (_closing) return;
    _closing = true;
    Tween* tw = create_tween();
    tw->set_parallel(true);
    tween_alpha(*tw, this, 0.0f, 0.14);
    if (PanelContainer* p = _panel.get()) tween_scale(*tw, p, Vec2{0.97f, 0.97f}, 0.14);
    // Listeners of closed run before the panel is queued for deletion, so they can still read from
    // it.
    tw->finished.connect(this, [this] {
        closed.emit();
        queue_free();
    });
}

void DocumentPanel::_unhandled_input(InputEvent& event) {
    if (event.kind != InputKind::Key || !event.pressed || event.echo || event.keycode != Key::ESCAPE) return;
    // Set even when a close is already under way, so a second Esc during the fade is consumed here
    // too.
    event.handled = true;
    close_modal();
}

}  // namespace qv
