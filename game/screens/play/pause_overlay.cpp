/*
 * Builds the pause panel when the overlay first enters the tree, then fades it in and out on
 * request. The constructor just stores the setup and hides the node, so the widget pointers stay
 * null until build() has run, and the methods that use them check first. open() and close() share
 * one tween slot, and each kills the tween in flight before starting its own; otherwise the hide()
 * at the end of a close could land on an overlay that has just been reopened. Button presses leave
 * through the four public signals.
 */
#include "game/screens/play/pause_overlay.h"

#include <memory>

#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

PauseOverlay::PauseOverlay(Setup setup) : Control("PauseOverlay"), _setup(std::move(setup)) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    set_z_index(DRAW_ORDER);
    hide();
}

// Gives an empty string when there is no Locale. In touch mode the text is put together from two
// hint strings, so it has no single key that a label could be bound to.
std::string PauseOverlay::footer_text(bool touch) {
    const Locale* loc = Locale::get();
    if (!loc) return {};
    if (!touch) return loc->t("game.pause_footer");
    return format_text("%s  ·  %s", loc->t("hint.tap.t"), loc->t("hint.hold.t"));
}

void PauseOverlay::_enter_tree() {
    Control::_enter_tree();
    // Entering the tree a second time keeps the widgets of the first build instead of adding
    // another set.
    if (_built) return;
    _built = true;
    build();
}

void PauseOverlay::build() {
    UiKit* kit = UiKit::get();
    const Locale* loc = Locale::get();
    auto dim = std::make_unique<ColorRect>();
    dim->set_color(Color(0.005f, 0.01f, 0.025f, 0.7f));
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    add(std::move(dim));
    // Without a UiKit the overlay is just the dimmer; the panel, the footer and the buttons stay
    // null.
    if (!kit) return;
    if (kit->glass_enabled()) {
        _frosted = kit->add_frosted_backdrop(this, Color(0.02f, 0.05f, 0.1f, 1.0f), 4.5f, 0.5f);
        if (_frosted) {
            _frosted->set_modulate(Color(1, 1, 1, 0.9f));
            _frosted->set_mouse_filter(MouseFilter::Stop);
            // The dimmer is child 0, so index 1 puts the frosted layer directly above it. The
            // panel's container is added later and draws over both.
            move_child(_frosted, 1);
        }
    }
    auto center = std::make_unique<CenterContainer>();
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    auto* panel = center->make_child<PanelContainer>();
    panel->set_custom_minimum_size({600, 590});
    auto style = kit->glass_style(_setup.accent, 0.84f, 18);
    style->set_content_margin(SIDE_LEFT, 46);
    style->set_content_margin(SIDE_RIGHT, 46);
    style->set_content_margin(SIDE_TOP, 30);
    style->set_content_margin(SIDE_BOTTOM, 30);
    panel->add_theme_stylebox_override("panel", style);
    _panel = panel;
    Control* host = add(std::move(center));
    _glass = kit->add_liquid_glass(panel, _setup.accent, 18.0f, 0.95f);
    auto* col = panel->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 10);
    // The label starts empty and gets its text from bind_label(); without a Locale it stays blank.
    Label* title = col->add(kit->display_label("", 44, UiKit::INK));
    title->set_horizontal_alignment(HorizontalAlignment::Center);
    if (loc) loc->bind_label(title, "game.paused_title");
    Label* sub = col->add(kit->label(
        format_text("%s  ·  %s Lv %.1f", _setup.title, _setup.difficulty, _setup.level), 14, UiKit::MUTED));
    sub->set_horizontal_alignment(HorizontalAlignment::Center);
    col->add(kit->vspace(10));
    col->add(kit->hsep(0.08f));
    col->add(kit->vspace(6));
    struct Row {
        std::string key;
        const char* variant;
        float height;
        int font;
    };
    const std::string tutorial_key = loc ? loc->ui_key("game.controls_tutorial") : "game.controls_tutorial";
    const std::array<Row, 4> rows = {{{"game.resume", "primary", 58, 26},
                                      {"game.restart", "normal", 52, 22},
                                      {"game.back_menu", "normal", 52, 22},
                                      {tutorial_key, "ghost", 44, 16}}};
    // The order must match `rows`, since both are read with the same index, and Resume must stay
    // first because resume_button() and focus_resume() take button 0.
    std::array<Signal<>*, 4> signals = {&resume_pressed, &restart_pressed, &menu_pressed, &tutorial_pressed};
    for (size_t i = 0; i < rows.size(); ++i) {
        auto b = kit->button("", rows[i].variant, rows[i].height, rows[i].font);
        b->set_accent(_setup.accent);
        if (loc) loc->bind_button(b.get(), rows[i].key);
        // Copy the pointer out of the array: `signals` is a local and is gone by the time a button
        // is pressed, while the signal it points to is a member.
        Signal<>* s = signals[i];
        b->pressed.connect(this, [s] { s->emit(); });
        _buttons[i] = col->add(std::move(b));
    }
    col->add(kit->vspace(4));
    _footer = col->add(kit->label(footer_text(_setup.touch), 12, UiKit::DIM));
    _footer->set_horizontal_alignment(HorizontalAlignment::Center);
    kit->fit_panel_to_viewport(host, _panel);
}

void PauseOverlay::stop_animation() {
    if (Tween* t = _tween.get()) t->kill();
    _tween = {};
}

// Starts from fully transparent even when it interrupts a close. The fade takes 0.18 s, while the
// panel grows from 0.92 to full size over 0.36 s and overshoots slightly on the way.
void PauseOverlay::open() {
    stop_animation();
    show();
    set_modulate(Color(1, 1, 1, 0));
    if (_panel) {
        // Centre the pivot so the panel grows from its middle. It is worked out at each opening
        // because the size can differ from the last time.
        _panel->set_pivot_offset(_panel->size() * 0.5f);
        _panel->set_scale({0.92f, 0.92f});
    }
    Tween* t = create_tween();
    t->set_parallel(true).set_trans(Trans::Cubic).set_ease(Ease::Out);
    tween_alpha(*t, this, 1.0f, 0.18);
    if (_panel) tween_scale(*t, _panel, Vec2{1.0f, 1.0f}, 0.36).set_trans(Trans::Back);
    _tween = WeakRef<Tween>(t);
    focus_resume();
}

void PauseOverlay::close() {
    stop_animation();
    if (!is_visible()) return;
    Tween* t = create_tween();
    t->set_parallel(true).set_trans(Trans::Cubic).set_ease(Ease::In);
    tween_alpha(*t, this, 0.0f, 0.14);
    if (_panel) tween_scale(*t, _panel, Vec2{0.96f, 0.96f}, 0.14);
    // The tween runs its steps in parallel, so chain() is what makes hide() wait for the fade;
    // without it the overlay would vanish at once.
    t->chain().tween_callback([this] { hide(); });
    _tween = WeakRef<Tween>(t);
}

void PauseOverlay::focus_resume() {
    if (_buttons[0] && is_inside_tree()) _buttons[0]->grab_focus();
}

// Stores the colour first, so a call made before build() still takes effect when the panel is
// built.
void PauseOverlay::set_accent(Color accent) {
    _setup.accent = accent;
    for (QuorvaleButton* b : _buttons)
        if (b) b->set_accent(accent);
    UiKit* kit = UiKit::get();
    if (!kit || !_panel) return;
    auto style = kit->glass_style(accent, 0.84f, 18);
    // The same margins as in build(), so the content keeps its place when the colour changes.
    style->set_content_margin(SIDE_LEFT, 46);
    style->set_content_margin(SIDE_RIGHT, 46);
    style->set_content_margin(SIDE_TOP, 30);
    style->set_content_margin(SIDE_BOTTOM, 30);
    style->border_color = Color(accent.r, accent.g, accent.b, 0.38f);
    style->shadow_color = Color(accent.r, accent.g, accent.b, 0.1f);
    _panel->add_theme_stylebox_override("panel", style);
    kit->add_liquid_glass(_panel, accent, 18.0f, 0.95f);
}

// The footer is plain text and not bound to a key, so a change of language reaches it through this
// call.
void PauseOverlay::refresh_footer() {
    if (_footer) _footer->set_text(footer_text(_setup.touch));
}

}  // namespace qv
