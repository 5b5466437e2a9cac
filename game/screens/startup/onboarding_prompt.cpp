/*
 * Shows a modal with two options and a close button, and reports the outcome through signals.
 * Entering the tree builds the controls once and starts the intro a frame later. From there two
 * endings compete: pressing an option runs choose(), while the close button or Esc runs
 * close_modal(). Both play a tween whose end calls finish(), which emits the signals and queues
 * the node for deletion. The flags _choosing and _closing keep input from starting the same ending
 * twice. The panel and option buttons are held by weak references, so a pointer taken from one is
 * tested before use.
 */
#include "game/screens/startup/onboarding_prompt.h"

#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

std::shared_ptr<StyleBoxFlat> option_style(Color fill, Color border, Color glow, int glow_size) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->border_color = border;
    s->set_border_width_all(1);
    s->set_corner_radius_all(14);
    s->anti_aliasing = true;
    s->shadow_color = glow;
    s->shadow_size = glow_size;
    s->set_content_margin_all(18);
    return s;
}

// A child lying over a button would otherwise take the pointer, and the button would miss hovers
// and clicks wherever its icon or text is.
void keep_pointer_out(Control* c) {
    c->set_mouse_filter(MouseFilter::Ignore);
}

}  // namespace

// The accent is cyan until _enter_tree() replaces it with the song accent, so accent() read before
// then gives cyan.
OnboardingPrompt::OnboardingPrompt(GameDataParts data)
    : Control("OnboardingPrompt"), _accent(UiKit::CYAN), _data(std::move(data)) {}

void OnboardingPrompt::_enter_tree() {
    Control::_enter_tree();
    // A node can enter the tree more than once, for instance when it is moved to another parent.
    // Without this guard a second entry would add a second set of controls and a second language
    // connection.
    if (_built) return;
    _built = true;
    if (const GameDataParts& gd = _data) _accent = gd.catalogue()->song_accent();
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Stop);
    build();
    if (Locale* loc = Locale::get())
        loc->language_changed.connect(this, [this](const std::string&) {
            if (const Locale* l = Locale::get()) l->retranslate_tree(this);
        });
    // Start state of the intro. It is set at once, not in the deferred call, so that the frame in
    // between does not show the panel at full strength.
    PanelContainer* p = _panel.get();
    if (p) {
        p->set_modulate(Color(1, 1, 1, 0));
        p->set_scale({0.94f, 0.94f});
    }
    // One frame later, once the layout has sized the panel.
    call_deferred([this] {
        // The panel is fetched again because things may have changed since the call was queued. If
        // closing has begun, the intro stays out: its tweens would pull alpha and scale against
        // those of close_modal().
        PanelContainer* q = _panel.get();
        if (!q || _closing) return;
        // The pivot is half the size, so a panel of 760 by 400 grows about the point (380, 200).
        q->set_pivot_offset(q->size() * 0.5f);
        Tween* tw = create_tween();
        tw->set_parallel(true);
        tween_alpha(*tw, q, 1.0f, 0.18);
        tween_scale(*tw, q, Vec2{1, 1}, 0.44).set_trans(Trans::Back).set_ease(Ease::Out);
        if (Button* b = _new_btn.get()) b->grab_focus();
    });
}

// Adds the layers from back to front: the dimmer, then the centring host with the panel. Without a
// UiKit it stops at the bare panel, and both button references stay empty, which is why the other
// methods test them.
void OnboardingPrompt::build() {
    UiKit* kit = UiKit::get();
    Locale* loc = Locale::get();
    auto* dim = make_child<ColorRect>(DIMMER, "Dimmer");
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    dim->set_mouse_filter(MouseFilter::Stop);
    dim->set_modulate(Color(1, 1, 1, 0));
    Tween* fade = create_tween();
    tween_alpha(*fade, dim, 0.8f, 0.2);

    auto* host = make_child<CenterContainer>("Host");
    host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The host covers the whole area but ignores the pointer, so a click beside the panel falls
    // through it and ends at the dimmer, which stops it.
    host->set_mouse_filter(MouseFilter::Ignore);
    auto* panel = host->make_child<PanelContainer>("Panel");
    panel->set_custom_minimum_size({760, 0});
    _panel = WeakRef<PanelContainer>(panel);
    if (!kit) return;
    panel->add_theme_stylebox_override("panel", kit->glass_style(_accent, 0.9f, 20));
    kit->add_liquid_glass(panel, _accent);
    kit->add_panel_backing(panel, "panel_lg", 0.1f);
    auto* col = panel->make_child<VBoxContainer>("Column");
    col->add_theme_constant_override("separation", 18);

    auto* head = col->make_child<HBoxContainer>("Header");
    head->add_theme_constant_override("separation", 14);
    auto* badge = head->make_child<PanelContainer>("Badge");
    auto badge_style =
        option_style(_accent.with_alpha(0.14f), _accent.with_alpha(0.4f), Color(0, 0, 0, 0), 0);
    // The badge is smaller than an option, so it replaces the radius of 14 and the margin of 18
    // that option_style() sets.
    badge_style->set_corner_radius_all(12);
    badge_style->set_content_margin_all(10);
    badge->add_theme_stylebox_override("panel", badge_style);
    badge->set_v_size_flags(SIZE_SHRINK_CENTER);
    badge->add(kit->icon_rect("falling-star", 28, _accent));
    Label* title = head->add(
        kit->gradient_label(loc ? loc->t("onboard.title") : "onboard.title", 30, UiKit::CYAN, _accent));
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    title->set_autowrap_mode(AutowrapMode::WordSmart);
    title->set_custom_minimum_size({420, 0});
    title->set_v_size_flags(SIZE_SHRINK_CENTER);
    // The text set above is for now; the binding ties the label to its key so that
    // retranslate_tree() can change it when the language does.
    if (loc) loc->bind_label(title, "onboard.title");
    auto close = kit->button(loc ? loc->t("common.close") : "common.close", "ghost", 42, 18);
    close->set_accent(_accent);
    close->set_v_size_flags(SIZE_SHRINK_CENTER);
    close->set_name("Close");
    if (loc) loc->bind_button(close.get(), "common.close");
    close->pressed.connect(this, [this] { close_modal(); });
    // Ownership passes to the header here, so the button is set up before this line while `close`
    // still holds it.
    head->add(std::move(close));
    kit->add_glow_line(col, _accent, 1.0f);

    auto* row = col->make_child<HBoxContainer>("Options");
    row->add_theme_constant_override("separation", 16);
    _new_btn = WeakRef<Button>(make_option(row, true));
    _old_btn = WeakRef<Button>(make_option(row, false));
    // Fitting comes after the header and the options are in place, because the panel's minimum
    // height is 0 and its content decides how tall it gets.
    kit->fit_panel_to_viewport(host, panel, 16.0f);
}

// A focused option gives up its focus before its focus mode changes. Uncovering makes the options
// focusable again but does not hand the focus back to either of them.
void OnboardingPrompt::set_covered(bool covered) {
    if (_covered == covered) return;
    _covered = covered;
    for (Button* b : {_new_btn.get(), _old_btn.get()}) {
        if (!b) continue;
        if (covered && b->has_focus()) b->release_focus();
        b->set_focus_mode(covered ? FocusMode::None : FocusMode::All);
    }
}

// Builds one option; `is_new` picks its name, styles, icon and texts, with the accent for the new
// player and neutral tones for the returning one. It uses the UiKit unchecked, so it may run only
// after build() has found one.
Button* OnboardingPrompt::make_option(Control* row, bool is_new) {
    UiKit* kit = UiKit::get();
    Locale* loc = Locale::get();
    const Color a = _accent;
    auto* b = row->make_child<Button>("");
    b->set_name(is_new ? "NewPlayer" : "ReturningPlayer");
    b->set_h_size_flags(SIZE_EXPAND_FILL);
    b->set_custom_minimum_size({0, 196});
    // If set_covered(true) came before the prompt was built, there were no buttons to change yet,
    // so the state is applied here.
    b->set_focus_mode(_covered ? FocusMode::None : FocusMode::All);
    auto normal = is_new ? option_style(a.with_alpha(0.09f), a.with_alpha(0.36f), a.with_alpha(0.08f), 10)
                         : option_style(Color(1, 1, 1, 0.03f), Color(1, 1, 1, 0.1f), Color(0, 0, 0, 0), 0);
    auto lit = is_new ? option_style(a.with_alpha(0.15f), a.with_alpha(0.7f), a.with_alpha(0.16f), 16)
                      : option_style(Color(1, 1, 1, 0.06f), a.with_alpha(0.34f), Color(0, 0, 0, 0), 0);
    b->add_theme_stylebox_override("normal", normal);
    // Focus and disabled share the normal style, so the disabling in choose() does not change how
    // an option looks.
    b->add_theme_stylebox_override("focus", normal);
    b->add_theme_stylebox_override("disabled", normal);
    b->add_theme_stylebox_override("hover", lit);
    b->add_theme_stylebox_override("pressed", lit);

    auto* col = b->make_child<VBoxContainer>("Body");
    col->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The body is anchored to the four sides of the button, so these offsets are insets: a button
    // of 300 by 196 leaves the body 256 by 156.
    col->set_offsets(22, 20, -22, -20);
    col->add_theme_constant_override("separation", 8);
    keep_pointer_out(col);
    const Color icon_tint = is_new ? a : UiKit::MUTED;
    auto* icon = col->add(kit->icon_rect(is_new ? "musical-notes" : "medal", 34, icon_tint));
    keep_pointer_out(icon);
    Label* t =
        col->add(kit->label(loc ? loc->t(is_new ? "onboard.new" : "onboard.old") : "", 24, UiKit::INK));
    keep_pointer_out(t);
    Label* h = col->add(
        kit->label(loc ? loc->t(is_new ? "onboard.new_hint" : "onboard.old_hint") : "", 15, UiKit::MUTED));
    h->set_autowrap_mode(AutowrapMode::WordSmart);
    h->set_custom_minimum_size({260, 0});
    keep_pointer_out(h);
    if (loc) {
        loc->bind_label(t, is_new ? "onboard.new" : "onboard.old");
        loc->bind_label(h, is_new ? "onboard.new_hint" : "onboard.old_hint");
    }
    auto* arrow_row = col->make_child<HBoxContainer>("ArrowRow");
    keep_pointer_out(arrow_row);
    auto* sp = arrow_row->make_child<Control>("Spacer");
    // The spacer takes the free width and so pushes the arrow to the right edge.
    sp->set_h_size_flags(SIZE_EXPAND_FILL);
    keep_pointer_out(sp);
    Label* arrow = arrow_row->add(kit->label("→", 22, is_new ? a : UiKit::DIM));
    keep_pointer_out(arrow);

    b->mouse_entered.connect(this, [this, b] {
        // Once an ending has begun, a hover tween would compete with it for the scale of the
        // button.
        if (_closing || _choosing) return;
        b->set_pivot_offset(b->size() * 0.5f);
        tween_scale(*create_tween(), b, Vec2{1.025f, 1.025f}, 0.26).set_trans(Trans::Back);
    });
    b->mouse_exited.connect(this, [this, b] {
        if (_closing || _choosing) return;
        tween_scale(*create_tween(), b, Vec2{1, 1}, 0.26).set_trans(Trans::Back);
    });
    b->pressed.connect(this, [this, is_new] { choose(is_new); });
    return b;
}

// Locks both options, plays the exit of the chosen one and then lets finish() report the answer. A
// second press meets the guard, so the first choice stands.
void OnboardingPrompt::choose(bool is_new) {
    if (_closing || _choosing) return;
    _choosing = true;
    if (const UiKit* kit = UiKit::get()) kit->play_ui();
    Button* chosen = nullptr;
    for (const WeakRef<Button>& w : {_new_btn, _old_btn})
        if (Button* b = w.get()) b->set_disabled(true);
    chosen = (is_new ? _new_btn : _old_btn).get();
    Tween* tw = create_tween();
    if (chosen) {
        chosen->set_pivot_offset(chosen->size() * 0.5f);
        // The steps run one after the other: 0.12 s of growth and 0.1 s of fading make 0.22 s, the
        // same time as CHOICE_SECONDS in the branch without a button.
        tween_scale(*tw, chosen, Vec2{1.04f, 1.04f}, 0.12);
        tween_alpha(*tw, chosen, 0.0f, 0.1);
    } else {
        tw->tween_interval(CHOICE_SECONDS);
    }
    tw->finished.connect(this, [this, is_new] { finish(true, is_new); });
}

void OnboardingPrompt::close_modal() {
    // _choosing is not tested, so Esc can still overtake a choice. Pressed 0.02 s after it, the
    // close ends at 0.20 s, ahead of the choice at 0.22 s, and the prompt ends without an answer.
    if (_closing || !is_inside_tree()) return;
    _closing = true;
    Tween* tw = create_tween();
    tw->set_parallel(true);
    tween_alpha(*tw, this, 0.0f, 0.16);
    if (PanelContainer* p = _panel.get()) {
        p->set_pivot_offset(p->size() * 0.5f);
        tween_scale(*tw, p, Vec2{0.95f, 0.95f}, 0.18).set_trans(Trans::Quad).set_ease(Ease::In);
    }
    tw->finished.connect(this, [this] { finish(false, false); });
}

void OnboardingPrompt::finish(bool with_choice, bool is_new) {
    // Whichever of the two endings comes first ends the prompt.
    if (is_queued_for_deletion()) return;
    // Needed for the ending by choice, where nothing has set it yet; from here on close_modal()
    // and the hover handlers do nothing.
    _closing = true;
    // The answer goes out before `closed`, so an owner that reacts to `closed` already has it. A
    // plain close emits `closed` alone.
    if (with_choice) choice_made.emit(is_new);
    closed.emit();
    queue_free();
}

void OnboardingPrompt::_unhandled_input(InputEvent& event) {
    if (event.kind != InputKind::Key || !event.pressed || event.keycode != Key::ESCAPE) return;
    // The key is taken even while the prompt is closing, so that a repeated Esc does not go on to
    // another handler.
    event.handled = true;
    close_modal();  // a repeat meets the closing guard
}

}  // namespace qv
