// The menu flow: the footer, the intro, the start request, the keyboard map, the back request and the
// modal host with the onboarding prompt's scheduling.
#include <algorithm>
#include <cstdio>

#include "game/screens/documents/credits_modal.h"
#include "game/screens/documents/legal_modal.h"
#include "game/screens/guides/settings_modal.h"
#include "game/screens/guides/tutorial_modal.h"
#include "game/screens/guides/tutorial_run.h"
#include "game/screens/menu/menu_screen.h"
#include "game/screens/menu/menu_screen_parts.h"
#include "game/screens/menu/star_map.h"
#include "game/screens/shell/field_wiring.h"
#include "game/screens/startup/onboarding_prompt.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/log.h"
#include "platform/input/key.h"
#include "platform/scene/scene_tree.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/base_button.h"
#include "platform/ui/box_container.h"
#include "platform/ui/container.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/texture_rect.h"

namespace qv {

using namespace menu_parts;

namespace {

// Silent when there is no audio director, so callers need no check of their own.
void play_click() {
    if (AudioDirector* audio = AudioDirector::get()) audio->play_ui();
}

// The main scene's layer of the given name, reached from the top of the tree.
Node* main_layer(const Node* from, std::string_view name) {
    // Any step of the lookup may miss. The null that results reads as "no overlay" to
    // _overlay_blocks and has_live_children.
    SceneTree* tree = from->tree();
    if (!tree || !tree->root()) return nullptr;
    Node* main = tree->root()->find_child("Main");
    return main ? main->find_child(name) : nullptr;
}

// A child queued for deletion is still in the list until it is freed. Counting it would report an
// overlay as open after it has been dismissed.
bool has_live_children(const Node* n) {
    if (!n) return false;
    for (const auto& c : n->children())
        if (!c->is_queued_for_deletion()) return true;
    return false;
}

}  // namespace

// ---- footer and intro ----

void MenuScreen::_build_footer() {
    // Both services may be absent: without the kit the icons are left out, without the locale each
    // label shows its raw key.
    UiKit* kit = UiKit::get();
    Locale* loc = Locale::get();
    auto row = std::make_unique<HBoxContainer>("Footer");
    row->set_anchor(SIDE_TOP, 1);
    row->set_anchor(SIDE_BOTTOM, 1);
    row->set_anchor(SIDE_RIGHT, 1);
    // With top and bottom anchored to the lower edge, -42 and -18 give a strip 24 high that ends
    // 18 above that edge, inset by 76 on both sides.
    row->set_offsets(76, -42, -76, -18);
    row->set_clip_contents(true);
    row->set_mouse_filter(MouseFilter::Ignore);
    _footer = add(std::move(row));
    _footer_left = _footer->make_child<HBoxContainer>("FooterLeft");
    // The spacer takes the spare width, which pushes the two groups to opposite ends of the row.
    _footer->add(make_spacer());
    _footer_right = _footer->make_child<HBoxContainer>("FooterRight");
    for (BoxContainer* g : {_footer_left, _footer_right}) {
        g->set_mouse_filter(MouseFilter::Ignore);
        g->add_theme_constant_override("separation", 8);
    }
    // Gives the label its text at once and also binds it to the key. Returns the label so that a
    // caller could style it further.
    auto bound = [&](BoxContainer* g, std::string_view key, int size, Color c) {
        Label* l = g->add(make_label(loc ? loc->t(key) : std::string(key), size, c));
        l->set_v_size_flags(SIZE_SHRINK_CENTER);
        if (loc) loc->bind_label(l, key);
        return l;
    };
    auto icon = [&](BoxContainer* g, std::string_view name, Color tint) {
        if (!kit) return;
        TextureRect* r = g->add(kit->icon_rect(name, 16, tint));
        r->set_v_size_flags(SIZE_SHRINK_CENTER);
    };
    icon(_footer_left, "falling-star", Color(1, 1, 1, 0.45f));
    bound(_footer_left, "menu.footer_warning", 13, UiKit::DIM);
    _footer_left->add(make_gap(10));
    bound(_footer_left, "guardian.rating", 13, UiKit::CYAN);
    bound(_footer_left, "guardian.footer_rating", 13, UiKit::DIM);

    icon(_footer_right, "death-star", Color(1, 1, 1, 0.45f));
    bound(_footer_right, loc ? loc->ui_key("menu.footer_keys") : std::string("menu.footer_keys"), 13,
          UiKit::DIM);
    icon(_footer_right, "ufo", Color(1, 1, 1, 0.45f));
}

void MenuScreen::_play_intro() {
    struct Piece {
        CanvasItem* node;
        Vec2 shift;  // where it starts, relative to its place
    };
    Control* rail_scroll = _rail_scroll;
    const Piece pieces[] = {
        {_logo_block, {0, 14}}, {_card, {}}, {_rail_head, {}}, {rail_scroll, {0, 20}}, {_star_map, {-18, 0}}};
    // Every piece is dimmed before any tween runs. A piece with a delayed fade therefore waits at
    // 0.55 instead of showing in full and then dropping.
    for (const Piece& p : pieces) {
        if (!p.node) continue;
        Color m = p.node->modulate();
        m.a = 0.55f;
        p.node->set_modulate(m);
    }
    Tween* tw = create_tween();
    // All tweens share one clock and are staggered by their delays alone. The star map's slide
    // ends last, at 0.1 + 0.9 = 1.0 s.
    tw->set_parallel(true);
    auto fade = [&](CanvasItem* n, double dur, double delay) {
        if (n) tween_alpha(*tw, n, 1.0f, dur).set_delay(delay).set_trans(Trans::Cubic).set_ease(Ease::Out);
    };
    // Containers place their children again after a shift, so the moves run on the free-standing
    // pieces only and end exactly on their places.
    auto slide = [&](Control* n, Vec2 shift, double dur, double delay) {
        if (!n || (n->parent() && n->parent()->is<Container>())) return;
        // The resting place must be read before the shift, since the tween has to end exactly on
        // it.
        const Vec2 place = n->position();
        n->set_position(place + shift);
        tween_position(*tw, n, place, dur).set_delay(delay).set_trans(Trans::Cubic).set_ease(Ease::Out);
    };
    fade(_logo_block, 0.6, 0.0);
    slide(_logo_block, {0, 14}, 0.7, 0.0);
    fade(_star_map, 0.8, 0.1);
    slide(_star_map, {-18, 0}, 0.9, 0.1);
    fade(_card, 0.55, 0.12);
    fade(_rail_head, 0.5, 0.28);
    fade(rail_scroll, 0.55, 0.28);
    // The rail is anchored to the bottom edge and re-placed by the touch layout, which may run again
    // mid-slide (the window settling its size): it slides by a shift over its place, not to a point.
    if (rail_scroll) {
        // The resting offsets are stored before any shift is applied. _place_rail_scroll adds the
        // slide to them, so reading them later would take the shift in as part of the place.
        _rail_top = rail_scroll->offset(SIDE_TOP);
        _rail_bottom = rail_scroll->offset(SIDE_BOTTOM);
        // The shift is applied now because the tween waits 0.28 s. Without this the rail would
        // stand on its place and then jump down by 20 when the slide begins.
        _rail_slide = 20.0f;
        _place_rail_scroll();
        tw->tween_method<float>(
              [this](float v) {
                  _rail_slide = v;
                  _place_rail_scroll();
              },
              20.0f, 0.0f, 0.7)
            .set_delay(0.28)
            .set_trans(Trans::Cubic)
            .set_ease(Ease::Out);
    }
}

// Moves both edges by the same shift, so the height never changes. With the built offsets -268 and
// -116 and a slide of 20, the rail spans -248 to -96, still 152 high. At a slide of 0 it rests on
// its stored place.
void MenuScreen::_place_rail_scroll() {
    if (!_rail_scroll) return;
    _rail_scroll->set_offset(SIDE_TOP, _rail_top + _rail_slide);
    _rail_scroll->set_offset(SIDE_BOTTOM, _rail_bottom + _rail_slide);
    _sync_rail_fades();  // the fades ride with it
}

// ---- start request and keys ----

bool MenuScreen::_overlay_blocks() const {
    // A start-up overlay or the tutorial covers the screen: nothing here may start a play.
    if (_tutorial_run) return true;
    // The two layers are judged differently: the first-run layer blocks by merely being there, the
    // guardian layer only while it holds a live child.
    const Node* first_run = main_layer(this, "FirstRunLayer");
    return has_live_children(main_layer(this, "GuardianLayer")) ||
           (first_run && !first_run->is_queued_for_deletion());
}

// The settings panel is kept after it closes, so a live reference does not mean it is open.
// Visibility is the test, unlike the other modals, whose references are cleared on close.
bool MenuScreen::_settings_visible() const {
    const auto* s = _settings_modal.get();
    return s && s->is_visible();
}

// Wider than _overlay_blocks: the screen's own modals silence the keyboard map too, so arrows and
// Enter cannot change the song or start a play behind them.
bool MenuScreen::_keys_inert() const {
    return _tutorial_run || _onboard_prompt || _settings_visible() || _tutorial_modal || _credits_modal ||
           _legal_modal || _overlay_blocks();
}

// Runs once per start: _starting stays set until cancel_start clears it, so a second press or key
// is ignored while the first request is under way.
void MenuScreen::_start() {
    if (_starting || _overlay_blocks()) return;
    _starting = true;
    // The catalogue gets the difficulty before the signal goes out, so a receiver that reads it
    // from there sees the same value as the argument.
    if (SongCatalogue* catalogue = _data.catalogue()) catalogue->select_difficulty(_difficulty);
    if (_start_btn) {
        _start_btn->set_disabled(true);
        if (const Locale* loc = Locale::get()) loc->bind_button(_start_btn, "menu.loading");
    }
    start_requested.emit(_difficulty);
}

// Undoes _start when the play does not go ahead. Until _starting is cleared, difficulty changes,
// rail selection, the interactive tutorial and the onboarding prompt are refused as well.
void MenuScreen::cancel_start() {
    _starting = false;
    if (!_start_btn) return;
    // Enabled again before it is given the focus below.
    _start_btn->set_disabled(false);
    if (const Locale* loc = Locale::get()) loc->bind_button(_start_btn, "menu.start");
    start_btn_focus();
}

void MenuScreen::_cycle_difficulty(int dir) {
    if (_starting) return;
    const GameDataParts& data = _data;
    if (!data) return;
    const std::vector<std::string> keys = data.catalogue()->difficulty_keys();
    if (keys.empty()) return;
    const auto it = std::find(keys.begin(), keys.end(), _difficulty);
    const int n = static_cast<int>(keys.size());
    // A difficulty that is not in the list counts as the first one, so a step of 1 from it lands
    // on the second key.
    const int at = it == keys.end() ? 0 : static_cast<int>(it - keys.begin());
    // In C++ the remainder keeps the sign of the left operand, hence the added n. With four keys,
    // stepping back from 0 gives -1 % 4 = -1, then 3, the last key; stepping on from 3 gives 4 % 4
    // = 0.
    _select_difficulty(keys[static_cast<size_t>(((at + dir) % n + n) % n)]);
}

void MenuScreen::_input(InputEvent& event) {
    if (!_built || _keys_inert()) return;
    // Repeats sent while a key is held are dropped, so one press makes one step.
    if (event.kind != InputKind::Key || !event.pressed || event.echo) return;
    switch (event.keycode) {
        case Key::UP:
        case Key::DOWN:
            _step_song(event.keycode == Key::UP ? -1 : 1);
            event.handled = true;
            return;
        case Key::LEFT:
        case Key::RIGHT:
            _cycle_difficulty(event.keycode == Key::LEFT ? -1 : 1);
            event.handled = true;
            return;
        case Key::ENTER:
        case Key::KP_ENTER:
        case Key::SPACE: {
            const Gui* g = gui();
            Control* focus = g ? g->focus_owner() : nullptr;
            // The event is left unhandled on this path so that it can still reach the focused
            // button. Marking it would start a play when the player meant to press something else.
            if (focus && focus != _start_btn && focus->is<BaseButton>()) return;  // that button takes it
            play_click();
            _start();
            event.handled = true;
            return;
        }
        default:
            return;
    }
}

// ---- modal host ----

SettingsModal* MenuScreen::_ensure_settings_modal() {
    // The panel is built once and reused. Its signals are connected only on that first pass, so
    // each handler runs once however often the panel is opened.
    if (auto* s = _settings_modal.get()) return s;
    auto* s = add(std::make_unique<SettingsModal>(_data));
    s->closed.connect(this, [this] { _on_settings_closed(); });
    s->tutorial_requested.connect(this, [this] { _open_interactive_tutorial(); });
    s->legal_requested.connect(this, [this] { _open_legal(); });
    _settings_modal = WeakRef<SettingsModal>(s);
    return s;
}

// Builds the panel ahead of use, so that the first _open_settings finds it ready. Does nothing
// once the screen has left the tree.
void MenuScreen::_warm_settings() {
    if (is_inside_tree()) _ensure_settings_modal();
}

void MenuScreen::_open_settings() {
    play_click();
    _ensure_settings_modal()->open();
}

void MenuScreen::_on_settings_closed() {
    start_btn_focus();
    // Picks up a prompt that had to wait. If _maybe_open_onboarding closed the panel itself, its
    // own 0.28 s retry is running as well; once one of the two has opened the prompt, the other
    // finds it there and returns.
    if (_pending_onboarding) after(0.24, [this] { _maybe_open_onboarding(); });
}

void MenuScreen::_open_tutorial() {
    if (_tutorial_modal) return;
    play_click();
    auto* m = add(std::make_unique<TutorialModal>(_data));
    // The screen owns the modal as its child and this reference only observes it. It also serves
    // as the guard against a second copy.
    _tutorial_modal = WeakRef<TutorialModal>(m);
    m->closed.connect(this, [this] { _tutorial_modal.reset(); });
}

void MenuScreen::_open_credits() {
    if (_credits_modal) return;
    play_click();
    auto* m = add(std::make_unique<CreditsModal>(_data));
    _credits_modal = WeakRef<CreditsModal>(m);
    // The reference is dropped on the signal rather than on deletion, so the keyboard map works
    // again and the credits can be reopened at once.
    m->closed.connect(this, [this] {
        _credits_modal.reset();
        start_btn_focus();
    });
}

void MenuScreen::_open_legal() {
    // _legal_waiting covers the gap in which the modal is due but not yet built; a second request
    // then would queue a second timer.
    if (_legal_modal || _legal_waiting) return;
    auto open_now = [this] {
        _legal_waiting = false;
        // Checked again because this may run from the timer, after the screen has left the tree or
        // the modal has been opened by another path.
        if (!is_inside_tree() || _legal_modal) return;
        play_click();
        auto* m = add(std::make_unique<LegalModal>(_data));
        _legal_modal = WeakRef<LegalModal>(m);
        m->closed.connect(this, [this] {
            _legal_modal.reset();
            start_btn_focus();
        });
    };
    // The legal text takes the place of the settings panel instead of lying over it, so an open
    // panel is closed first and the modal follows later.
    if (_settings_visible()) {
        _settings_modal->close_modal();
        // Longer than the panel's closing fade; the timer dies with the screen.
        _legal_waiting = true;
        after(0.2, open_now);
        return;
    }
    open_now();
}

// Reached from the settings panel and from the onboarding prompt. Refused once a play is starting,
// so that the two cannot overlap.
void MenuScreen::_open_interactive_tutorial() {
    if (_tutorial_run || !is_inside_tree() || _starting) return;
    if (_settings_visible()) _settings_modal->close_modal();
    play_click();
    // Start lets go of the keys: they belong to the tutorial now.
    if (_start_btn && _start_btn->has_focus()) _start_btn->release_focus();
    // Its note pictures are decoded on the loader's thread as the practice fades in, which waits a
    // moment for them, not on this one when it starts.
    if (_field_context) {
        // Without a settings store the pictures are requested in the standard note style. Without
        // a field context the request is skipped, yet the tutorial still opens.
        const SettingsStore* settings = _data.settings();
        FieldWiring::request_prebake(*_field_context,
                                     settings ? settings->values().note_style : NoteStyle::Standard);
    }
    auto* run = add(std::make_unique<TutorialRun>(_data, _field_context));
    // From here on both _overlay_blocks and _keys_inert hold, so the menu can neither start a play
    // nor react to its keys until _on_tutorial_finished.
    _tutorial_run = WeakRef<TutorialRun>(run);
    run->finished.connect(this, [this](bool skipped) { _on_tutorial_finished(skipped); });
}

void MenuScreen::_on_tutorial_finished(bool /*skipped*/) {
    _tutorial_run.reset();
    // A finished and a skipped tutorial count alike: a prompt still waiting is dropped, as there
    // is no point in offering a tutorial the player has just left.
    _pending_onboarding = false;
    start_btn_focus();
}

// Closes at most one thing per request, the first found in this order, and returns true. False
// means that nothing was open here and the caller may treat the request as its own.
bool MenuScreen::handle_back() {
    if (auto* run = _tutorial_run.get()) {
        run->close_modal();
        return true;
    }
    if (auto* p = _onboard_prompt.get()) {
        p->close_modal();
        return true;
    }
    if (_settings_visible()) {
        _settings_modal->close_modal();
        return true;
    }
    if (auto* g = _tutorial_modal.get()) {
        g->close_modal();
        return true;
    }
    if (auto* c = _credits_modal.get()) {
        c->close_modal();
        return true;
    }
    if (auto* l = _legal_modal.get()) {
        l->close_modal();
        return true;
    }
    return false;
}

// ---- onboarding prompt ----

void MenuScreen::_on_tutorial_prompt_required() {
    // The result is ignored because the request is already known. The call is there to take it out
    // of the service, so that _consume_pending_prompt does not raise it a second time.
    if (TutorialService* tut = TutorialService::get()) (void)tut->consume_prompt();
    _maybe_open_onboarding();
}

// Looks for a request already waiting in the service and, if there is one, sends it down the same
// path as a fresh one.
void MenuScreen::_consume_pending_prompt() {
    TutorialService* tut = TutorialService::get();
    if (tut && tut->consume_prompt()) _on_tutorial_prompt_required();
}

void MenuScreen::set_startup_chain_running(bool running) {
    if (_startup_chain_running == running) return;
    _startup_chain_running = running;
    // Only the end of the chain matters. A prompt held back by it gets a full set of retries,
    // whatever was used up earlier.
    if (!running && _pending_onboarding) {
        _onboard_retries = 0;
        _maybe_open_onboarding();
    }
}

// Opens the prompt or notes that it is still owed. Every obstacle that will pass sets
// _pending_onboarding, so that a later event or timer comes back here; the two early returns leave
// that flag as it was.
void MenuScreen::_maybe_open_onboarding() {
    if (!is_inside_tree() || _starting) return;
    if (_onboard_prompt || _tutorial_run) return;
    // Between two start-up overlays the guardian layer is briefly empty: waiting on the chain itself
    // keeps the prompt from opening beneath the next one.
    if (_startup_chain_running) {
        // No timer is needed here, as set_startup_chain_running(false) calls this method again.
        _pending_onboarding = true;
        return;
    }
    if (has_live_children(main_layer(this, "GuardianLayer"))) {
        _pending_onboarding = true;
        // The layer is polled: if it is still occupied after 0.6 s, the next attempt lands here
        // again until the retries run out.
        _retry_onboarding(0.6);
        return;
    }
    if (_settings_visible()) {
        _pending_onboarding = true;
        // The prompt takes precedence over the settings panel and the credits: each is closed, and
        // the retry comes once it has had time to go.
        _settings_modal->close_modal();
        _retry_onboarding(0.28);
        return;
    }
    if (auto* c = _credits_modal.get()) {
        _pending_onboarding = true;
        c->close_modal();
        _retry_onboarding(0.28);
        return;
    }
    _pending_onboarding = false;
    _onboard_retries = 0;
    play_click();
    auto* p = add(std::make_unique<OnboardingPrompt>(_data));
    _onboard_prompt = WeakRef<OnboardingPrompt>(p);
    p->choice_made.connect(this, [this](bool is_new) { _on_onboarding_choice(is_new); });
    p->closed.connect(this, [this] { _on_onboarding_closed(); });
    // Set at once, so that the prompt does not hold the keyboard until the next _process if an
    // overlay is already up.
    p->set_covered(_overlay_blocks());
}

void MenuScreen::_process(double delta) {
    Control::_process(delta);
    // An overlay of the main scene that comes up over an open prompt takes the keyboard: the prompt's
    // options leave the focus chain until it has gone.
    if (auto* p = _onboard_prompt.get()) p->set_covered(_overlay_blocks());
    _shade_rail_fades();  // the rail glides and scrolls by drag and wheel
}

void MenuScreen::_retry_onboarding(double delay) {
    // Bounds the polling. Giving up also clears the pending flag, otherwise closing the settings
    // panel would bring the prompt back after all.
    if (_onboard_retries >= ONBOARD_RETRY_MAX) {
        log_warning("Quorvale: 新手询问重试次数用尽，本轮不再弹出");
        _pending_onboarding = false;
        return;
    }
    ++_onboard_retries;
    after(delay, [this] { _maybe_open_onboarding(); });
}

void MenuScreen::_on_onboarding_choice(bool is_new) {
    // Cleared before the branches, so the prompt no longer counts as open when the tutorial starts
    // or the focus returns to Start.
    _onboard_prompt.reset();
    _pending_onboarding = false;
    TutorialService* tut = TutorialService::get();
    // A new player is marked as answered and led into the tutorial; a returning one is recorded as
    // such and goes back to the Start button.
    if (is_new) {
        if (tut) tut->mark_prompt_answered();
        _open_interactive_tutorial();
    } else {
        if (tut) tut->skip_as_returning();
        start_btn_focus();
    }
}

void MenuScreen::_on_onboarding_closed() {
    _onboard_prompt.reset();
    _pending_onboarding = false;
    // Closing the prompt without choosing counts as an answer too.
    if (TutorialService* tut = TutorialService::get()) tut->mark_prompt_answered();
    start_btn_focus();
}

}  // namespace qv
