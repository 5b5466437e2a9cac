/*
 * Runs the settings panel from its hidden build to its closing fade. Entering the tree starts
 * prime, which builds the frame and four pages over several frames and shows each once at zero
 * alpha; open then plays the intro, or is remembered until priming ends. Pages live in weak slots
 * and are made by ensure_page, shown by show_tab and replaced by rebuild_pages when the language
 * or the stored settings change. Accent changes are painted onto the existing nodes by
 * retint_node, which finds them by type or by meta tag.
 */
#include "game/screens/guides/settings_modal.h"

#include <cmath>
#include <cstdio>

#include "game/screens/guides/latency_calibrator.h"
#include "game/screens/guides/settings_card.h"
#include "game/screens/shell/modal_look.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/toggle_pill.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/scene/tween_helpers.h"
#include "platform/text/text_case.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/h_slider.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

#ifndef QV_APP_VERSION
#define QV_APP_VERSION ""
#endif

namespace qv {

namespace {

constexpr Color DIMMER = Color(0.008f, 0.016f, 0.04f, 1.0f);
constexpr float DIMMER_ALPHA = 0.76f;
constexpr Color AMBER = Color::rgb8(0xFF, 0xB8, 0x4D);

using modal_look::fill_parent;
using modal_look::flat_box;

std::string upper(std::string_view text) {
    return to_upper_text(text);
}

}  // namespace

SettingsModal::SettingsModal(GameDataParts data) : Control("SettingsModal"), _data(std::move(data)) {}
SettingsModal::~SettingsModal() = default;

// ---- pure helpers ----

std::string SettingsModal::version_text(std::string_view version) {
    return "Quorvale  v" + std::string(version.empty() ? FALLBACK_VERSION : version);
}

std::string_view SettingsModal::app_version() {
    const std::string_view v = QV_APP_VERSION;
    return v.empty() ? FALLBACK_VERSION : v;
}

std::string SettingsModal::offset_text(int ms) {
    char buf[32];
    // The plus flag keeps the sign on positive values and on zero: 12 reads \"+12 ms\" and 0 reads
    // \"+0 ms\".
    std::snprintf(buf, sizeof buf, "%+d ms", ms);
    return buf;
}

std::string SettingsModal::speed_text(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f×", v);
    return buf;
}

std::string SettingsModal::percent_text(double v) {
    char buf[32];
    // Rounds before the cast, since 0.29 × 100 comes out just under 29 in binary and a plain cast
    // would show 28%.
    std::snprintf(buf, sizeof buf, "%d%%", static_cast<int>(std::lround(v * 100.0)));
    return buf;
}

double SettingsModal::snap(double value, double step) {
    // Written as a negated test so that a NaN step is turned away too; the value then comes back
    // unchanged, as does one that is not finite.
    if (!(step > 0.0) || !std::isfinite(value)) return value;
    const double n = std::round(value / step);
    // Written through the step's own decimals, so 0.05 × 23 reads 1.15 and not 1.1500000000000001.
    const double scale = std::round(1.0 / step);
    // For 1.16 at step 0.05, n is 23 and scale is 20, so the result is 23 / 20 = 1.15. A step of 5
    // gives a scale of 0 and takes the plain product: 12 becomes 2 × 5 = 10.
    return scale >= 1.0 ? std::round(n * step * scale) / scale : n * step;
}

bool SettingsModal::sub_label_hidden(std::string_view caption, std::string_view sub) {
    // Ignores case by raising both texts first, then looks for the sub label anywhere in the
    // caption, so \"Visuals\" hides a sub label \"VISUAL\". An empty sub label counts as found.
    return upper(caption).find(upper(sub)) != std::string::npos;
}

std::string_view SettingsModal::style_hint_key(NoteStyle style) {
    switch (style) {
        case NoteStyle::Minimal:
            return "settings.style_hint_minimal";
        case NoteStyle::Ornate:
            return "settings.style_hint_ornate";
        case NoteStyle::Standard:
            break;
    }
    return "settings.style_hint_standard";
}

std::string SettingsModal::age_state() const {
    // The settings value wins when it is not empty. Otherwise the local store is asked, and with
    // no store the answer is an empty string.
    if (const SettingsStore* settings = _data.settings()) {
        const std::string& v = settings->values().guardian_state;
        if (!v.empty()) return v;
    }
    if (LocalStore* store = LocalStore::get()) {
        return store->get_value("guardian", "age_state", Variant("")).as_string();
    }
    return {};
}

// ---- accessors ----

VBoxContainer* SettingsModal::page(int index) const {
    // Null has two meanings here: the index is outside 0 to 3, or the slot holds no living page.
    // Callers test for it rather than assume a page was built.
    return index >= 0 && index < 4 ? _pages[static_cast<size_t>(index)].get() : nullptr;
}
LatencyCalibrator* SettingsModal::calibrator() const {
    return _calibrator.get();
}
QuorvaleButton* SettingsModal::close_button() const {
    return _close_btn.get();
}
Button* SettingsModal::tab_button(int index) const {
    return index >= 0 && index < 4 ? _tab_buttons[static_cast<size_t>(index)].get() : nullptr;
}
Control* SettingsModal::bar() const {
    return _bar.get();
}
Button* SettingsModal::quality_notice() const {
    return _quality.get();
}
Label* SettingsModal::theme_chip_label() const {
    return _chip_label.get();
}
Label* SettingsModal::version_label() const {
    return _version.get();
}
Label* SettingsModal::footer_hint() const {
    return _footer_hint.get();
}
Control* SettingsModal::panel_box() const {
    return _panel.get();
}
HSlider* SettingsModal::offset_slider() const {
    return _offset_slider.get();
}
Label* SettingsModal::offset_label() const {
    return _offset_label.get();
}
Label* SettingsModal::style_hint() const {
    return _style_hint.get();
}
Control* SettingsModal::other_host() const {
    return _other_host.get();
}
Button* SettingsModal::swatch(int index) const {
    return index >= 0 && index < 6 ? _swatches[static_cast<size_t>(index)].get() : nullptr;
}

// ---- life ----

void SettingsModal::_enter_tree() {
    Control::_enter_tree();
    _loc = Locale::get();
    _kit = UiKit::get();
    fill_parent(*this);
    set_mouse_filter(MouseFilter::Stop);
    hide();
    if (_loc) _loc->language_changed.connect(this, [this](const std::string&) { refresh_language(); });
    if (_data) {
        _data.settings()->session_quality_changed.connect(this, [this] { refresh_quality_notice(); });
        // The panel is built ahead of use, so a value stored elsewhere meanwhile (the first-run
        // setup) must reach its pages before they are seen.
        _data.settings()->settings_changed.connect(this, [this](SettingKey) {
            // Changes that arrive while the panel is hidden or warming up leave _shown_settings as
            // it was. That difference is what tells intro to rebuild the pages, so taking the
            // snapshot here unconditionally would let stale rows be shown.
            if (!_warming && is_visible())
                _shown_settings = _data.settings()->stored_settings();  // its own rows' writes
        });
    }
    prime();
}

void SettingsModal::prime() {
    // The two flags keep priming to a single run, whether _enter_tree or open asks for it. Outside
    // the tree nothing starts; _enter_tree calls again later.
    if (_primed || _priming || !is_inside_tree()) return;
    _priming = true;
    start(prime_task());
}

Task SettingsModal::prime_task() {
    // Taken before any page is built, so a setting that changes during the following frames still
    // differs from the snapshot when intro compares them.
    if (_data) _shown_settings = _data.settings()->stored_settings();
    build_frame();
    co_await next_frame();
    // Builds one page per frame, which spreads the cost instead of stalling a single frame with
    // all four.
    for (int i = 0; i < 4; ++i) {
        ensure_page(i)->hide();
        co_await next_frame();
    }
    _built[static_cast<size_t>(_active)] = true;  // counted as staggered: the warm-up shows it unseen
    show_tab(_active, false);
    // Warm-up: every page is laid out and drawn once while nobody can see or touch the panel.
    const float alpha = modulate().a;
    Color m = modulate();
    m.a = 0.0f;
    set_modulate(m);
    _warming = true;
    set_warm_pass_through(true);
    show();
    // show_tab overwrites _active on each pass of the loop below, so the tab to return to is kept
    // aside.
    const int active = _active;
    for (int i = 0; i < 4; ++i) {
        show_tab(i, false);
        for (int f = 0; f < WARM_FRAMES_PER_TAB; ++f) co_await next_frame();
    }
    // Must run while _warming is still set: show_tab then stops before its entrance effects. With
    // the flag already cleared it could start a stagger on a panel that is about to be hidden.
    show_tab(active, false);
    hide();
    m.a = alpha;
    set_modulate(m);
    set_warm_pass_through(false);
    _warming = false;
    // Clears what was marked before the warm-up, so each page plays its staggered entrance the
    // first time it is really shown.
    _built = {};
    _primed = true;
    _priming = false;
    // An open call that came during priming was only noted; it is honoured here, once the pages
    // are ready and the panel's alpha and mouse filters are back.
    if (_open_wanted) {
        _open_wanted = false;
        intro();
    }
}

void SettingsModal::set_warm_pass_through(bool on) {
    // The whole panel, its cards and buttons included, must let the menu beneath take the pointer
    // while it is shown unseen.
    if (on) {
        // Saves each control's filter next to a weak reference before setting it to Ignore,
        // walking the tree with an explicit stack. The weak reference lets the restore below pass
        // over a control that was freed in between.
        _warm_filters.clear();
        std::vector<Node*> stack{this};
        while (!stack.empty()) {
            Node* n = stack.back();
            stack.pop_back();
            if (auto* c = dynamic_cast<Control*>(n)) {
                _warm_filters.emplace_back(WeakRef<Control>(c), c->mouse_filter());
                c->set_mouse_filter(MouseFilter::Ignore);
            }
            for (const auto& child : n->children()) stack.push_back(child.get());
        }
        return;
    }
    for (auto& [c, filter] : _warm_filters)
        if (Control* alive = c.get()) alive->set_mouse_filter(filter);
    _warm_filters.clear();
    // The root and the dimmer end up on Stop whatever was saved for them, since they are what
    // keeps clicks off the menu behind the open panel.
    set_mouse_filter(MouseFilter::Stop);
    if (ColorRect* d = _dimmer.get()) d->set_mouse_filter(MouseFilter::Stop);
}

void SettingsModal::open() {
    if (_primed) {
        intro();
        return;
    }
    // Set before prime is called, because prime returns at once when a run is already under way or
    // the panel is outside the tree. The wish then waits for prime_task to finish.
    _open_wanted = true;
    prime();
}

void SettingsModal::intro() {
    // An open during the closing fade is dropped, not queued; close_modal clears _closing before
    // it emits closed, so a handler of that signal can open the panel again.
    if (_closing || !_frame_built) return;
    // Compares the stored settings with those the pages were built from, and replaces the pages
    // before show so that old values are not seen.
    if (_data && _data.settings()->stored_settings() != _shown_settings) {
        rebuild_pages();
        refresh_theme_chip();
    }
    show();
    Color m = modulate();
    m.a = 0.0f;
    set_modulate(m);
    if (Control* p = _panel.get()) {
        p->set_pivot_offset(p->size() * 0.5f);
        p->set_scale({0.92f, 0.92f});
    }
    // Comes after show on purpose: retint_panel checks visibility, and on a visible panel it
    // repaints what can be seen and marks the hidden pages dirty for show_tab to repaint later.
    retint_panel();
    refresh_quality_notice();
    show_tab(_active, false);
    start(intro_task());
}

Task SettingsModal::intro_task() {
    co_await next_frame();
    // Asked again because close_modal may have run during the awaited frame; a fade in started now
    // would work against the fade out.
    if (_closing) co_return;
    Tween* tw = create_tween();
    _intro_tween = WeakRef<Tween>(tw);
    tw->set_parallel(true);
    tween_alpha(*tw, this, 1.0f, 0.16);
    if (Control* p = _panel.get()) {
        p->set_pivot_offset(p->size() * 0.5f);
        tween_scale(*tw, p, Vec2{1, 1}, 0.46).set_trans(Trans::Back).set_ease(Ease::Out);
    }
    if (QuorvaleButton* b = _close_btn.get()) b->grab_focus();
}

void SettingsModal::close_modal() {
    // Refuses to close under an open calibrator, and the _closing test makes a second press during
    // the fade do nothing.
    if (!is_inside_tree() || _closing || _calibrator.valid()) return;
    _closing = true;
    // The intro may still be running, and both tweens drive the same alpha and scale.
    if (Tween* t = _intro_tween.get()) t->kill();
    Tween* tw = create_tween();
    tw->set_parallel(true);
    tween_alpha(*tw, this, 0.0f, 0.15);
    if (Control* p = _panel.get()) {
        p->set_pivot_offset(p->size() * 0.5f);
        tween_scale(*tw, p, Vec2{0.95f, 0.95f}, 0.16).set_trans(Trans::Quad).set_ease(Ease::In);
    }
    // The order matters: the panel is hidden and _closing is cleared before closed goes out, so
    // listeners find it ready to be opened again.
    tw->finished.connect(this, [this] {
        hide();
        _closing = false;
        closed.emit();
    });
}

void SettingsModal::_unhandled_input(InputEvent& event) {
    if (event.kind != InputKind::Key || !event.pressed || event.echo) return;
    if (event.keycode != Key::ESCAPE && event.physical_keycode != Key::ESCAPE) return;
    // While the calibrator is open the key is left unhandled here, and during the warm-up the
    // panel counts as not shown although is_visible is true.
    if (!is_visible() || _warming || _calibrator.valid()) return;
    event.handled = true;  // swallowed during the outro as well
    close_modal();
}

// ---- frame ----

void SettingsModal::build_frame() {
    if (_frame_built || !_kit) return;
    _accent = _data ? _data.catalogue()->song_accent() : UiKit::CYAN;
    _mobile = _data && _data.device()->is_touch_mode();

    auto* dimmer = make_child<ColorRect>(DIMMER.with_alpha(1.0f), "Dimmer");
    fill_parent(*dimmer);
    dimmer->set_modulate(Color(1, 1, 1, 0));
    dimmer->set_color(DIMMER);
    dimmer->set_mouse_filter(MouseFilter::Stop);
    _dimmer = WeakRef<ColorRect>(dimmer);
    {
        // This fade runs once, when the frame is built. On later openings the dimmer keeps its
        // alpha and appears with the fade of the whole panel.
        Tween* tw = create_tween();
        tween_alpha(*tw, dimmer, DIMMER_ALPHA, 0.22);
    }

    auto* host = make_child<CenterContainer>("Host");
    fill_parent(*host);
    host->set_mouse_filter(MouseFilter::Ignore);
    _host = WeakRef<Control>(host);
    auto* panel = host->make_child<PanelContainer>("Panel");
    panel->set_custom_minimum_size(_mobile ? Vec2{1210, 660} : Vec2{1010, 812});
    panel->add_theme_stylebox_override("panel", _kit->glass_style(_accent, 0.88f, 20));
    _kit->add_liquid_glass(panel, _accent, 20.0f, 0.9f, 1);
    _kit->add_panel_backing(panel, "panel_lg", 0.12f);
    _panel = WeakRef<PanelContainer>(panel);

    auto* column = panel->make_child<VBoxContainer>("Column");
    column->add_theme_constant_override("separation", 14);
    build_header(column);
    _kit->add_glow_line(column, _accent, 1.0f);
    // Touch mode stacks the tabs above the content, otherwise they stand side by side. Both are
    // held as a BoxContainer, so build_tabs and build_content add to either in the same way.
    std::unique_ptr<BoxContainer> body;
    if (_mobile)
        body = std::make_unique<VBoxContainer>("Body");
    else
        body = std::make_unique<HBoxContainer>("Body");
    body->set_v_size_flags(SIZE_EXPAND_FILL);
    body->add_theme_constant_override("separation", 18);
    BoxContainer* b = column->add(std::move(body));
    build_tabs(b);
    build_content(b);
    _kit->fit_panel_to_viewport(host, panel, 16.0f);
    // Remembers the accent the nodes were really painted in. retint_panel compares against it and
    // skips the tree walk when the song accent is about the same.
    _painted = _accent;
    _frame_built = true;
    restyle_tabs();
    refresh_quality_notice();
}

void SettingsModal::build_header(BoxContainer* column) {
    auto* header = column->make_child<HBoxContainer>("Header");
    header->add_theme_constant_override("separation", 14);
    auto badge = _badge("gears", 46.0f, 24.0f);
    badge->set_v_size_flags(SIZE_SHRINK_CENTER);
    header->add(std::move(badge));
    auto* titles = header->make_child<VBoxContainer>("Titles");
    titles->add_theme_constant_override("separation", 2);
    auto title = _kit->gradient_label("", 34);
    if (_loc) _loc->bind_label(title.get(), "settings.title");
    titles->add(std::move(title));
    auto subtitle = _kit->label("", 15, UiKit::MUTED);
    if (_loc) _loc->bind_label(subtitle.get(), "settings.subtitle");
    titles->add(std::move(subtitle));
    auto* spacer = header->make_child<Control>("Spacer");
    spacer->set_h_size_flags(SIZE_EXPAND_FILL);

    auto* chip = header->make_child<PanelContainer>("ThemeChip");
    auto chip_style = flat_box(_accent.with_alpha(0.08f), _accent.with_alpha(0.3f), 1, 16);
    chip_style->set_content_margin(SIDE_LEFT, 14);
    chip_style->set_content_margin(SIDE_RIGHT, 14);
    chip_style->set_content_margin(SIDE_TOP, 6);
    chip_style->set_content_margin(SIDE_BOTTOM, 6);
    chip->add_theme_stylebox_override("panel", chip_style);
    chip->set_v_size_flags(SIZE_SHRINK_CENTER);
    // The meta tags are the link to retint_node: accent_chip has the box rebuilt in the new
    // accent, while accent with accent_alpha recolours a label at that strength. An
    // accent-coloured node that has no tag and no type known there would keep its old colour.
    chip->set_meta("accent_chip", true);
    _chip = WeakRef<PanelContainer>(chip);
    auto* chip_label = chip->add(_kit->label("", 15, _accent.with_alpha(0.92f)));
    chip_label->set_meta("accent", true);
    chip_label->set_meta("accent_alpha", 0.92);
    _chip_label = WeakRef<Label>(chip_label);
    refresh_theme_chip();

    auto close = _kit->button("", "ghost", 44, 18);
    close->set_accent(_accent);
    close->set_v_size_flags(SIZE_SHRINK_CENTER);
    if (_loc) _loc->bind_button(close.get(), "common.close");
    close->pressed.connect(this, [this] { close_modal(); });
    _close_btn = WeakRef<QuorvaleButton>(header->add(std::move(close)));
}

std::unique_ptr<Control> SettingsModal::make_tip_box() {
    auto box = std::make_unique<PanelContainer>("TipBox");
    auto style = flat_box(Color(1, 1, 1, 0.03f), Color(1, 1, 1, 0.07f), 1, 12);
    style->set_content_margin_all(14);
    box->add_theme_stylebox_override("panel", style);
    auto* col = box->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 6);
    auto* head = col->add(_kit->label("", 14, _accent.with_alpha(0.7f)));
    head->set_meta("accent", true);
    head->set_meta("accent_alpha", 0.7);
    if (_loc) _loc->bind_label(head, "settings.tips_head");
    auto* body = col->add(_kit->label("", 14, UiKit::MUTED));
    body->set_autowrap_mode(AutowrapMode::WordSmart);
    if (_loc) _loc->bind_label(body, "settings.tips_body");
    return box;
}

void SettingsModal::build_tabs(BoxContainer* body) {
    std::unique_ptr<Control> strip;
    // strip is the whole piece added to the body, and holder is the node within it that takes the
    // buttons. In the row they are the same object; in the rail the holder is a plain Control, so
    // the bar can slide freely over the tabs.
    Control* holder = nullptr;
    if (_mobile) {
        auto row = std::make_unique<HBoxContainer>("TabStrip");
        row->add_theme_constant_override("separation", 10);
        holder = row.get();
        strip = std::move(row);
    } else {
        auto rail = std::make_unique<VBoxContainer>("TabRail");
        rail->set_custom_minimum_size({236, 0});
        rail->add_theme_constant_override("separation", 18);
        auto* stack = rail->make_child<Control>("TabStack");
        // Four tabs begin at 0, 1, 2 and 3 steps, so the last one ends at three steps plus its own
        // height. A plain Control does not arrange its children, hence the explicit minimum.
        stack->set_custom_minimum_size({236, TAB_STEP * 3 + TAB_HEIGHT});
        holder = stack;
        strip = std::move(rail);
    }
    for (int i = 0; i < 4; ++i) {
        const Tab& tab = TABS[static_cast<size_t>(i)];
        auto btn = std::make_unique<Button>();
        btn->set_name(std::string("Tab_") + std::string(tab.id));
        btn->set_focus_mode(FocusMode::None);
        btn->set_default_cursor_shape(CursorShape::PointingHand);
        btn->set_custom_minimum_size({0, TAB_HEIGHT});
        auto* row = btn->make_child<HBoxContainer>("Row");
        fill_parent(*row);
        row->set_offsets(16, 0, -14, 0);
        // The row covers the whole button, so it and its labels must ignore the mouse for the
        // button to receive the click.
        row->set_mouse_filter(MouseFilter::Ignore);
        row->add_theme_constant_override("separation", 10);
        auto* icon = row->add(_kit->icon_rect(tab.icon, 22));
        icon->set_v_size_flags(SIZE_SHRINK_CENTER);
        icon->set_meta("tab_icon", true);
        auto* cap = row->add(_kit->label("", 18));
        cap->set_v_size_flags(SIZE_SHRINK_CENTER);
        cap->set_mouse_filter(MouseFilter::Ignore);
        // restyle_tabs finds the caption, icon and sub label by these tags, not by their place in
        // the row.
        cap->set_meta("tab_label", true);
        if (_loc) _loc->bind_label(cap, tab.caption_key);
        if (!_mobile) {
            auto* gap = row->make_child<Control>();
            gap->set_h_size_flags(SIZE_EXPAND_FILL);
            gap->set_mouse_filter(MouseFilter::Ignore);
            auto* sub = row->add(_kit->micro_label(tab.sub, 12, UiKit::DIM));
            sub->set_v_size_flags(SIZE_SHRINK_CENTER);
            sub->set_meta("tab_sub", true);
        }
        btn->pressed.connect(this, [this, i] { press_tab(i); });
        Button* b = nullptr;
        if (_mobile) {
            btn->set_h_size_flags(SIZE_EXPAND_FILL);
            b = holder->add(std::move(btn));
        } else {
            b = holder->add(std::move(btn));
            // The 8 pixel inset leaves the left edge free for the 3 pixel bar, which sits at x =
            // 0.
            b->set_position({8, static_cast<float>(i) * TAB_STEP});
            b->set_size({228, TAB_HEIGHT});
        }
        _tab_buttons[static_cast<size_t>(i)] = WeakRef<Button>(b);
    }
    // Only the rail has a bar; in touch mode _bar stays empty and move_bar returns early. The cast
    // below holds because strip is a VBoxContainer whenever _mobile is false.
    if (!_mobile) {
        auto* bar = holder->make_child<ColorRect>(_accent, "Bar");
        bar->set_mouse_filter(MouseFilter::Ignore);
        bar->set_size({3, BAR_HEIGHT});
        bar->set_meta("accent_bar", true);
        _bar = WeakRef<Control>(bar);
        move_bar(false);
        static_cast<BoxContainer*>(strip.get())->add_child(make_tip_box());
    }
    body->add_child(std::move(strip));
}

void SettingsModal::build_content(BoxContainer* body) {
    auto* col = body->make_child<VBoxContainer>("Content");
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    col->set_v_size_flags(SIZE_EXPAND_FILL);
    col->add_theme_constant_override("separation", 12);

    auto* notice = col->make_child<Button>();
    notice->set_name("QualityNotice");
    notice->set_focus_mode(FocusMode::None);
    notice->set_default_cursor_shape(CursorShape::PointingHand);
    notice->set_custom_minimum_size({0, 34});
    notice->add_theme_stylebox_override("normal",
                                        flat_box(AMBER.with_alpha(0.08f), AMBER.with_alpha(0.3f), 1, 10));
    notice->add_theme_stylebox_override("hover",
                                        flat_box(AMBER.with_alpha(0.14f), AMBER.with_alpha(0.5f), 1, 10));
    notice->add_theme_stylebox_override("pressed",
                                        flat_box(AMBER.with_alpha(0.2f), AMBER.with_alpha(0.7f), 1, 10));
    notice->add_theme_color_override("font_color", AMBER);
    notice->add_theme_color_override("font_hover_color", AMBER.lightened(0.2f));
    notice->add_theme_font_size_override("font_size", 15);
    if (_loc) _loc->bind_button(notice, "settings.quality_auto_low");
    notice->pressed.connect(this, [this] { press_quality_notice(); });
    // Its visibility is not decided here: build_frame calls refresh_quality_notice once the frame
    // is complete.
    _quality = WeakRef<Button>(notice);

    auto* scroll = col->make_child<ScrollContainer>("Scroll");
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    scroll->set_vertical_scroll_mode(ScrollMode::Auto);
    scroll->set_deadzone(5);
    scroll->set_v_size_flags(SIZE_EXPAND_FILL);
    scroll->set_h_size_flags(SIZE_EXPAND_FILL);
    _scroll = WeakRef<ScrollContainer>(scroll);
    auto* pages = scroll->make_child<VBoxContainer>("Pages");
    pages->set_h_size_flags(SIZE_EXPAND_FILL);
    _page_host = WeakRef<VBoxContainer>(pages);

    if (_mobile) col->add_child(make_tip_box());

    auto* footer = col->make_child<HBoxContainer>("Footer");
    auto* hint = footer->add(_kit->micro_label("", 12, UiKit::DIM));
    if (_loc) _loc->bind_label(hint, _loc->ui_key("settings.footer_hint"));
    _footer_hint = WeakRef<Label>(hint);
    auto* gap = footer->make_child<Control>();
    gap->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* ver = footer->add(_kit->micro_label(version_text(app_version()), 12, _accent.with_alpha(0.55f)));
    ver->set_meta("accent", true);
    ver->set_meta("accent_alpha", 0.55);
    _version = WeakRef<Label>(ver);
}

VBoxContainer* SettingsModal::ensure_page(int index) {
    auto& slot = _pages[static_cast<size_t>(index)];
    // A page that is queued for deletion still exists until the frame ends, but it counts as gone,
    // so a fresh one is built in its place.
    if (VBoxContainer* p = slot.get(); p && !p->is_queued_for_deletion()) return p;
    VBoxContainer* host = _page_host.get();
    if (!host) return nullptr;
    auto* page = host->make_child<VBoxContainer>(std::string("Page_") +
                                                 std::string(TABS[static_cast<size_t>(index)].id));
    page->set_h_size_flags(SIZE_EXPAND_FILL);
    page->add_theme_constant_override("separation", 12);
    // Starts hidden, as pages are also built ahead of use; show_tab is what makes one visible.
    page->hide();
    build_page(index, page);
    page->add(_kit->vspace(4));
    slot = WeakRef<VBoxContainer>(page);
    _built[static_cast<size_t>(index)] = false;
    _page_dirty[static_cast<size_t>(index)] = false;
    return page;
}

void SettingsModal::build_page(int index, VBoxContainer* page) {
    switch (index) {
        case 0:
            _build_play_page(page);
            break;
        case 1:
            _build_visual_page(page);
            break;
        case 2:
            _build_look_page(page);
            break;
        default:
            _build_other_page(page);
            break;
    }
}

void SettingsModal::press_tab(int index) {
    // Pressing the tab that is already active does nothing, so it neither plays the sound nor
    // repeats the fade.
    if (index < 0 || index >= 4 || index == _active) return;
    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
    show_tab(index, true);
}

void SettingsModal::show_tab(int index, bool animate) {
    if (!_frame_built) return;
    _active = index;
    VBoxContainer* p = ensure_page(index);
    if (!p) return;
    for (int i = 0; i < 4; ++i)
        if (VBoxContainer* other = page(i); other && other != p) other->hide();
    p->show();
    if (ScrollContainer* s = _scroll.get()) s->set_scroll_vertical(0);
    auto idx = static_cast<size_t>(index);
    // Pays off a repaint that retint_panel put off while this page was hidden. Passing false turns
    // off the visibility test, so parts hidden inside the page get the new accent as well.
    if (_page_dirty[idx]) {
        _page_dirty[idx] = false;
        retint_node(p, false);
    }
    move_bar(animate);
    restyle_tabs();
    // The warm-up needs the page laid out and drawn, but must not use up its first entrance.
    if (_warming) return;
    // A page's first showing staggers its rows. After that a tab press fades the page as a whole,
    // and a call with animate off shows it at once.
    if (!_built[idx]) {
        _built[idx] = true;
        stagger(p);
    } else if (animate) {
        p->set_modulate(Color(1, 1, 1, 0));
        Tween* tw = create_tween();
        tween_alpha(*tw, p, 1.0f, 0.22);
    }
}

void SettingsModal::move_bar(bool animate) {
    Control* b = _bar.get();
    if (!b) return;
    // An earlier slide is stopped first, or it would go on pulling the bar towards the tab it was
    // started for.
    if (Tween* t = _bar_tween.get()) t->kill();
    const Vec2 to{0.0f, static_cast<float>(_active) * TAB_STEP + 14.0f};
    if (!animate || !is_inside_tree()) {
        b->set_position(to);
        return;
    }
    Tween* tw = create_tween();
    _bar_tween = WeakRef<Tween>(tw);
    tween_position(*tw, b, to, 0.38).set_trans(Trans::Back).set_ease(Ease::Out);
}

void SettingsModal::restyle_tabs() {
    for (int i = 0; i < 4; ++i) {
        Button* b = tab_button(i);
        if (!b) continue;
        const bool on = i == _active;
        auto normal = on ? flat_box(_accent.with_alpha(0.14f), _accent.with_alpha(0.55f), 1, 12)
                         : flat_box(Color(1, 1, 1, 0.025f), Color(1, 1, 1, 0.05f), 1, 12);
        auto hover = on ? flat_box(_accent.with_alpha(0.2f), _accent.with_alpha(0.8f), 1, 12)
                        : flat_box(Color(1, 1, 1, 0.055f), Color(1, 1, 1, 0.12f), 1, 12);
        if (on) {
            normal->shadow_color = _accent.with_alpha(0.22f);
            normal->shadow_size = 10;
            hover->shadow_color = _accent.with_alpha(0.3f);
            hover->shadow_size = 12;
        }
        b->add_theme_stylebox_override("normal", normal);
        b->add_theme_stylebox_override("hover", hover);
        b->add_theme_stylebox_override("pressed", hover);
        b->add_theme_stylebox_override("hover_pressed", hover);
        // A fully transparent box without a border, so no focus frame is drawn over the tab.
        b->add_theme_stylebox_override("focus", flat_box(Color(0, 0, 0, 0), Color(0, 0, 0, 0), 0, 12));
        const Label* cap = nullptr;
        // The caption is found in a walk of its own, because the second walk needs its current
        // text to decide whether the sub label would merely repeat it.
        b->walk([&](Node& n) {
            if (!cap && n.has_meta("tab_label")) cap = n.as<Label>();
        });
        b->walk([&](Node& n) {
            if (n.has_meta("tab_icon")) {
                if (auto* t = n.as<TextureRect>())
                    t->set_self_modulate(on ? _accent : UiKit::MUTED.with_alpha(0.7f));
            } else if (n.has_meta("tab_label")) {
                if (auto* l = n.as<Label>())
                    l->add_theme_color_override("font_color", on ? UiKit::INK : UiKit::MUTED);
            } else if (n.has_meta("tab_sub")) {
                if (auto* l = n.as<Label>()) {
                    l->add_theme_color_override("font_color", on ? _accent : UiKit::DIM);
                    l->set_visible(!(cap && sub_label_hidden(cap->text(), TABS[static_cast<size_t>(i)].sub)));
                }
            }
        });
    }
}

void SettingsModal::stagger(VBoxContainer* p) {
    ++_stagger_count;
    // The task gets a weak reference because rebuild_pages may free the page while it waits.
    start(stagger_task(WeakRef<VBoxContainer>(p)));
}

Task SettingsModal::stagger_task(WeakRef<VBoxContainer> ref) {
    // Waiting lets layout give the new rows their sizes, which the centred pivots below are
    // computed from.
    co_await next_frame();
    co_await next_frame();
    VBoxContainer* p = ref.get();
    if (!p || !p->is_inside_tree() || p->is_queued_for_deletion()) co_return;
    Tween* tw = create_tween();
    tw->set_parallel(true);
    const int rows = p->child_count();
    for (int i = 0; i < rows; ++i) {
        auto* row = p->child(i) ? p->child(i)->as<Control>() : nullptr;
        if (!row) continue;
        row->set_pivot_offset(row->size() * 0.5f);
        row->set_modulate(Color(1, 1, 1, 0));
        row->set_scale({0.97f, 0.97f});
        // Each child starts 0.035 seconds after the one before: the child at index 4 waits 0.14
        // seconds, is fully opaque at 0.36 and at full scale at 0.50. An index that is not a
        // Control is skipped but still takes up its delay.
        const double delay = 0.035 * i;
        tween_alpha(*tw, row, 1.0f, 0.22).set_delay(delay);
        tween_scale(*tw, row, Vec2{1, 1}, 0.36).set_delay(delay).set_trans(Trans::Back).set_ease(Ease::Out);
    }
}

// ---- re-tint ----

void SettingsModal::retint_panel() {
    if (!_frame_built) return;
    const Color now = _data ? _data.catalogue()->song_accent() : UiKit::CYAN;
    // Refreshed before the comparison below, since the theme's name can change while the accent
    // stays about the same.
    refresh_theme_chip();
    if (now.is_equal_approx(_painted)) return;
    _accent = now;
    const bool shown = is_visible();
    if (shown) {
        // On a visible panel the hidden pages are only marked, and show_tab repaints them when
        // they are opened. On a hidden panel nothing is marked, because the walk below then covers
        // every page.
        for (int i = 0; i < 4; ++i)
            if (VBoxContainer* p = page(i); p && !p->is_visible()) _page_dirty[static_cast<size_t>(i)] = true;
    }
    retint_node(this, shown);
    restyle_tabs();
    move_bar(false);
    refresh_theme_chip();
    _painted = _accent;
}

void SettingsModal::retint_node(Node* node, bool shown) {
    if (!node) return;
    // With shown set, a hidden node is skipped along with everything beneath it; this is what
    // leaves the dirty pages for later.
    if (auto* ci = node->as<CanvasItem>(); ci && shown && !ci->is_visible()) return;
    if (node != this && node->as<SettingsModal>()) return;
    if (node->as<LatencyCalibrator>()) return;  // it keeps the accent it was opened in
    bool walk_children = true;
    // The first matching branch wins, so a node is painted by its type before its tags are looked
    // at. The children are walked afterwards in every case but SegmentControl.
    if (auto* s = node->as<HSlider>()) {
        if (_kit) _kit->style_slider(s, _accent);
    } else if (auto* seg = node->as<SegmentControl>()) {
        seg->refresh_accent();
        walk_children = false;
    } else if (auto* qb = node->as<QuorvaleButton>()) {
        qb->set_accent(_accent);
        // The size kept in the tag is put on again after set_accent, so a button that carries
        // font_size ends the repaint at that size.
        if (qb->has_meta("font_size"))
            qb->add_theme_font_size_override("font_size",
                                             static_cast<int>(qb->get_meta("font_size").as_int()));
    } else if (auto* pill = node->as<TogglePill>()) {
        pill->set_accent(_accent);
    } else if (auto* card = node->as<SettingsCard>()) {
        card->set_accent(_accent);  // its hover tint
    } else if (node->has_meta("accent_chip")) {
        if (auto* c = node->as<PanelContainer>()) {
            auto st = flat_box(_accent.with_alpha(0.08f), _accent.with_alpha(0.3f), 1, 16);
            st->set_content_margin(SIDE_LEFT, 14);
            st->set_content_margin(SIDE_RIGHT, 14);
            st->set_content_margin(SIDE_TOP, 6);
            st->set_content_margin(SIDE_BOTTOM, 6);
            c->add_theme_stylebox_override("panel", st);
        }
    } else if (node->has_meta("accent_badge")) {
        if (auto* c = node->as<PanelContainer>())
            c->add_theme_stylebox_override(
                "panel", flat_box(_accent.with_alpha(0.1f), _accent.with_alpha(0.26f), 1, 10));
    } else if (node->has_meta("accent_icon")) {
        // The kit tinted the icon through its self-modulate; replacing that tint (rather than
        // multiplying over it) keeps a cyan-built icon from turning navy under magenta.
        if (auto* t = node->as<TextureRect>())
            t->set_self_modulate(_accent.with_alpha(
                static_cast<float>(node->get_meta("accent_alpha", Variant(0.5)).as_real())));
    } else if (node->has_meta("glow_line")) {
        if (auto* t = node->as<TextureRect>(); t && _kit) t->set_texture(_kit->glow_line_texture(_accent));
    } else if (node->has_meta("accent_bar")) {
        if (auto* r = node->as<ColorRect>()) r->set_color(_accent);
    } else if (node->has_meta("accent")) {
        if (auto* l = node->as<Label>())
            l->add_theme_color_override("font_color",
                                        _accent.with_alpha(static_cast<float>(
                                            node->get_meta("accent_alpha", Variant(1.0)).as_real())));
    }
    if (!walk_children) return;
    for (const auto& c : node->children()) retint_node(c.get(), shown);
}

void SettingsModal::refresh_theme_chip() {
    Label* l = _chip_label.get();
    if (!l || !_loc || !_data) return;
    l->set_text(_loc->t("settings.theme_chip") + " · " +
                _loc->theme_name(_data.settings()->values().theme_color));
}

// ---- quality notice ----

void SettingsModal::refresh_quality_notice() {
    if (Button* b = _quality.get()) b->set_visible(_data && _data.settings()->auto_degraded());
}

void SettingsModal::press_quality_notice() {
    if (!_data) return;
    // The override is cleared before the signal goes out, as listeners read the level while it is
    // being emitted.
    _data.settings()->clear_session_quality();
    // The views read the effects level (and bloom with it) again, now without the session's override.
    _data.settings()->settings_changed.emit(SettingKey::FxLevel);
    if (Button* b = _quality.get()) b->hide();
}

// ---- language ----

void SettingsModal::refresh_language() {
    if (!_frame_built) return;
    if (_loc) {
        // The footer's key itself comes from ui_key, so it is looked up and bound again before the
        // tree is translated.
        if (Label* h = _footer_hint.get()) _loc->bind_label(h, _loc->ui_key("settings.footer_hint"));
        _loc->retranslate_tree(this);
    }
    refresh_theme_chip();
    // A translated caption may now contain its sub label, or no longer do so, and restyle_tabs
    // decides that from the new text.
    restyle_tabs();
    if (_primed) rebuild_pages();
}

void SettingsModal::rebuild_pages() {
    if (_data) _shown_settings = _data.settings()->stored_settings();
    // The old pages go at the end of the frame: the press that changed the language may sit in one.
    for (int i = 0; i < 4; ++i) {
        if (VBoxContainer* p = page(i)) {
            p->hide();
            p->queue_free();
        }
        // The slot is emptied at once although the old page lives until the frame ends, so the
        // show_tab call below builds a new page instead of finding the old one.
        _pages[static_cast<size_t>(i)].reset();
        _built[static_cast<size_t>(i)] = false;
        _page_dirty[static_cast<size_t>(i)] = false;
    }
    // These point at widgets inside the old pages. They are dropped before the new pages are
    // built, which keeps a late update from reaching a control that is on its way out.
    _offset_slider.reset();
    _offset_label.reset();
    _style_hint.reset();
    _font_preview.reset();
    _other_host.reset();
    for (auto& s : _swatches) s.reset();
    show_tab(_active, false);
    // The active page is ready by now; the other three follow over the next frames, so a language
    // change does not pay for all four at once.
    start(rest_pages_task(_active));
}

Task SettingsModal::rest_pages_task(int skip) {
    bool first = true;
    for (int i = 0; i < 4; ++i) {
        if (i == skip) continue;
        // The first page is built without a wait and each later one after another frame. With skip
        // at 1, page 0 comes first, page 2 a frame later and page 3 a frame after that.
        if (!first) co_await next_frame();
        first = false;
        if (!is_inside_tree()) co_return;
        // A tab pressed during the wait has already built its page through show_tab.
        if (!page(i)) ensure_page(i);
    }
}

// ---- calibrator ----

void SettingsModal::open_calibrator() {
    if (_calibrator.valid()) return;
    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
    auto cal = std::make_unique<LatencyCalibrator>(_data);
    // Both signals are connected before the calibrator is added to the tree, so nothing it emits
    // from then on is missed.
    cal->applied.connect(this, [this](int ms) { on_calibrator_applied(ms); });
    cal->closed.connect(this, [this] { on_calibrator_closed(); });
    _calibrator = WeakRef<LatencyCalibrator>(add(std::move(cal)));
    // Disabled along with the guard in close_modal, so the button also looks unavailable until
    // on_calibrator_closed turns it back on.
    if (QuorvaleButton* b = _close_btn.get()) b->set_disabled(true);
}

void SettingsModal::on_calibrator_applied(int ms) {
    // Set without a signal, since the calibrator stores the offset itself and the slider only has
    // to show it.
    if (HSlider* s = _offset_slider.get()) s->set_value_no_signal(static_cast<double>(ms));
    if (Label* l = _offset_label.get()) {
        l->set_text(offset_text(ms));
        _pop(l);
    }
}

void SettingsModal::on_calibrator_closed() {
    // Emptied by hand because the calibrator may still be alive while it emits closed; as long as
    // the reference is valid, close_modal and open_calibrator both refuse.
    _calibrator.reset();
    if (QuorvaleButton* b = _close_btn.get()) {
        b->set_disabled(false);
        b->grab_focus();
    }
}

}  // namespace qv
