/*
 * Asks for an age group and turns the answer into a stored state, a signal or an exit. _ready()
 * builds the frame and header once; build_body() then fills the body for the current stage, and a
 * stage change sets _stage and calls it again. The first stage leads to pick(), which either ends
 * through resolve() or moves to another stage. resolve() stores the state, emits it and frees the
 * screen, while quit() stores and emits nothing. Both set _closing, which makes later presses do
 * nothing.
 */
#include "game/screens/startup/age_gate.h"

#include <memory>

#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/os/os.h"
#include "platform/ui/box_container.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {

Label* bound_label(Control* parent, std::string_view key, int size, Color color) {
    UiKit* kit = UiKit::get();
    const Locale* loc = Locale::get();
    auto l = kit->label(loc ? loc->t(key) : std::string(key), size, color);
    l->set_autowrap_mode(AutowrapMode::WordSmart);
    l->set_h_size_flags(SIZE_EXPAND_FILL);
    Label* out = parent->add(std::move(l));
    if (loc) loc->bind_label(out, key);
    return out;
}

}  // namespace

AgeGate::AgeGate(Options options) : Control("AgeGate"), _options(std::move(options)) {
    // An unset callback gets its default here, so quit() can call it without a test.
    if (!_options.quit) _options.quit = [] { OS::quit(0); };
}

void AgeGate::_ready() {
    // Just the text "child" opens the Blocked stage; anything else, "minor" and "adult" included,
    // starts at Pick. initial_state therefore has to be set before the node enters the tree.
    _stage = initial_state == "child" ? Stage::Blocked : Stage::Pick;
    const GameDataParts& gd = _options.data;
    _accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    OverlayFrameLook look;
    look.accent = _accent;
    _frame = OverlayFrame::build(this, look);
    UiKit* kit = UiKit::get();
    // Without the UI kit the frame stays empty: _body remains null and build_body() is not called.
    if (!kit) return;
    const Locale* loc = Locale::get();
    VBoxContainer* col = _frame.column;

    auto* head = col->make_child<HBoxContainer>("Head");
    head->add_theme_constant_override("separation", 18);
    auto* badge = head->make_child<PanelContainer>("Badge");
    badge->set_custom_minimum_size({64, 64});
    auto bs = std::make_shared<StyleBoxFlat>();
    bs->bg_color = _accent.with_alpha(0.14f);
    bs->border_color = _accent.with_alpha(0.7f);
    bs->set_border_width_all(2);
    bs->set_corner_radius_all(32);
    badge->add_theme_stylebox_override("panel", bs);
    auto rating = kit->label("12+", 20, _accent);
    rating->set_horizontal_alignment(HorizontalAlignment::Center);
    rating->set_vertical_alignment(VerticalAlignment::Center);
    Label* r = badge->add(std::move(rating));
    if (loc) loc->bind_label(r, "guardian.rating");
    auto* titles = head->make_child<VBoxContainer>("Titles");
    titles->set_h_size_flags(SIZE_EXPAND_FILL);
    Label* title =
        titles->add(kit->gradient_label(loc ? loc->t("guardian.title") : "guardian.title", 28, _accent));
    if (loc) loc->bind_label(title, "guardian.title");
    bound_label(titles, "guardian.subtitle", 14, UiKit::MUTED);
    kit->add_glow_line(col, _accent, 1.0f);

    _body = col->make_child<VBoxContainer>("Body");
    _body->add_theme_constant_override("separation", 12);
    build_body();
    if (Locale* l = Locale::get()) {
        // Captions are bound to their keys, so a language change needs just a new translation
        // pass; the stage and its buttons stay as they are.
        l->language_changed.connect(this, [this](const std::string&) {
            if (const Locale* lc = Locale::get()) lc->retranslate_tree(this);
        });
    }
    _frame.intro(this, 0.86f, 0.24, 0.94f, 0.46);
}

// Rebuilds the body for _stage. It needs a _body that already has a parent, because the new box is
// inserted at the old one's index and so keeps its place below the glow line.
void AgeGate::build_body() {
    // Freed children still show until the frame ends; a fresh box replaces the old one at once.
    Control* old = _body;
    _body = old->parent()
                ->add_child_at(std::make_unique<VBoxContainer>("Body"), old->index_in_parent())
                ->as<Control>();
    _body->add_theme_constant_override("separation", 12);
    old->set_visible(false);
    old->set_name("OldBody");
    // The deletion has to wait: a stage change usually starts in the press handler of a button
    // inside this very box, which must outlive its own signal.
    old->queue_free();
    // These raw pointers lead into the old box, so they go before resolve() or quit() could
    // disable buttons that no longer exist.
    _buttons.clear();
    const Color muted = UiKit::MUTED;
    switch (_stage) {
        case Stage::Pick:
            bound_label(_body, "guardian.rating_body", 16, UiKit::INK);
            bound_label(_body, "guardian.advice", 14, muted);
            bound_label(_body, "guardian.pick", 17, _accent);
            add_choice("guardian.over12", "guardian.over12_hint", "primary", [this] { pick(0); });
            add_choice("guardian.age6", "guardian.age6_hint", "normal", [this] { pick(1); });
            add_choice("guardian.under6", "guardian.under6_hint", "ghost", [this] { pick(2); });
            break;
        case Stage::Consent: {
            bound_label(_body, "guardian.consent_body", 16, UiKit::INK);
            for (const char* key : {"guardian.consent_p1", "guardian.consent_p2", "guardian.consent_p3"}) {
                auto* row = _body->make_child<HBoxContainer>();
                row->add(UiKit::get()->label("●", 14, _accent));
                bound_label(row, key, 15, muted);
            }
            // Choosing the middle age group has stored nothing so far; "minor" is written only
            // when the guardian agrees.
            add_action("guardian.consent_agree", "primary", [this] { resolve("minor"); });
            add_action("guardian.consent_refuse", "danger", [this] { quit(); });
            break;
        }
        case Stage::Blocked:
            bound_label(_body, "guardian.blocked_body", 16, UiKit::INK);
            bound_label(_body, "guardian.blocked_note", 14, muted);
            add_action("guardian.blocked_back", "normal", [this] {
                // This action changes the stage itself instead of going through pick() or
                // resolve(), so it makes the _closing test on its own. The store() call replaces
                // the "child" state before Pick is shown again.
                if (_closing) return;
                store("");
                _stage = Stage::Pick;
                build_body();
            });
            add_action("guardian.blocked_exit", "danger", [this] { quit(); });
            break;
    }
}

void AgeGate::add_choice(std::string_view key, std::string_view hint_key, std::string_view variant,
                         std::function<void()> action) {
    UiKit* kit = UiKit::get();
    const Locale* loc = Locale::get();
    // The title and the hint are two labels inside the button, so the hint never covers the title.
    auto* b = _body->add(kit->button("", variant, 84.0f, 21));
    b->set_accent(_accent);
    b->set_h_size_flags(SIZE_EXPAND_FILL);
    // The button's own text is empty, so the key is kept as metadata to tell the choices apart.
    b->set_meta("choice_key", Variant(key));
    auto* box = b->make_child<VBoxContainer>("Texts");
    box->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The insets leave room inside the button: of its 84 units of height, 10 go at the top and 10
    // at the bottom, which leaves 64 for title and hint.
    box->set_offsets(22, 10, -22, -10);
    box->set_alignment(BoxAlignment::Center);
    box->add_theme_constant_override("separation", 2);
    // The box covers the whole button, so it and both labels ignore the mouse; otherwise they
    // would take the presses meant for the button.
    box->set_mouse_filter(MouseFilter::Ignore);
    const bool primary = variant == "primary";
    auto title = kit->label(loc ? loc->t(key) : std::string(key), 22,
                            primary ? Color::rgb8(0x04, 0x15, 0x1A) : UiKit::INK);
    title->set_mouse_filter(MouseFilter::Ignore);
    Label* t = box->add(std::move(title));
    auto hint = kit->label(loc ? loc->t(hint_key) : std::string(hint_key), 14,
                           primary ? Color(0.02f, 0.08f, 0.1f, 0.72f) : UiKit::MUTED);
    hint->set_mouse_filter(MouseFilter::Ignore);
    Label* h = box->add(std::move(hint));
    if (loc) {
        loc->bind_label(t, key);
        loc->bind_label(h, hint_key);
    }
    b->pressed.connect(this, std::move(action));
    _buttons.push_back(b);
}

void AgeGate::add_action(std::string_view key, std::string_view variant, std::function<void()> action) {
    UiKit* kit = UiKit::get();
    const Locale* loc = Locale::get();
    auto* b = _body->add(kit->button(loc ? loc->t(key) : std::string(key), variant, 56.0f));
    if (loc) loc->bind_button(b, key);
    b->set_accent(_accent);
    b->set_h_size_flags(SIZE_EXPAND_FILL);
    b->pressed.connect(this, std::move(action));
    _buttons.push_back(b);
}

// Maps the choice to an outcome: 0 resolves as "adult" at once, 1 asks for consent, and every
// other value takes the blocked path.
void AgeGate::pick(int choice) {
    if (_closing) return;
    if (choice == 0) {
        resolve("adult");
    } else if (choice == 1) {
        _stage = Stage::Consent;
        build_body();
    } else {
        // Written right away, since leaving the Blocked stage goes through quit(), which stores
        // nothing.
        store("child");
        _stage = Stage::Blocked;
        build_body();
    }
}

// The two targets are independent: if one is absent it is skipped and the other is still written.
void AgeGate::store(const std::string& state) {
    if (LocalStore* s = LocalStore::get()) s->set_value(SECTION, KEY_STATE, Variant(state));
    if (SettingsStore* settings = _options.data.settings())
        settings->set_setting(SettingKey::GuardianState, Variant(state));
}

// Ends the screen with an answer, once. _closing is set before the signal goes out, so a listener
// that triggers another press cannot resolve twice, and the state is already stored when listeners
// run.
void AgeGate::resolve(const std::string& state) {
    if (_closing) return;
    _closing = true;
    store(state);
    resolved.emit(state);
    for (QuorvaleButton* b : _buttons) b->set_disabled(true);
    // With no panel there is nothing to animate, so the node is freed directly; otherwise it is
    // freed when the outro calls back.
    if (!_frame.panel) {
        queue_free();
        return;
    }
    _frame.outro(this, 0.18, 0.96f, 0.2, [this] { queue_free(); });
}

// The node is not freed here. If the callback returns, the gate stays in place with its buttons
// disabled.
void AgeGate::quit() {
    if (_closing) return;
    _closing = true;
    for (QuorvaleButton* b : _buttons) b->set_disabled(true);
    _options.quit();
}

// An Escape press is marked as handled and has no other effect here; releases and other keys are
// left untouched.
void AgeGate::_input(InputEvent& e) {
    if (e.kind == InputKind::Key && e.pressed && e.keycode == Key::ESCAPE) e.handled = true;
}

}  // namespace qv
