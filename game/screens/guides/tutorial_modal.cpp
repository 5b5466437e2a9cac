/*
 * Builds the how-to-play panel in code and keeps it in step with the language and the keyboard.
 * The first _enter_tree connects to the language signal and calls build(), which creates the whole
 * widget tree and stores weak references to the few widgets needed later. A language change
 * discards that tree and builds another through rebuild(), so no widget pointer may be kept across
 * it. Pointer presses on the demo caps arrive by signal and key presses through _unhandled_input;
 * both end in demo_pressed(). Once close_modal() has set _closing, rebuilds are refused and the
 * modal fades, emits closed and frees itself.
 */
#include "game/screens/guides/tutorial_modal.h"
#include "game/data/lane_math.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/play/judge_rules.h"
#include "game/screens/guides/track_keys_demo.h"
#include "game/screens/shell/modal_look.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/io/resources.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

// Fully opaque here; build() makes the layer translucent through its modulate alpha of 0.8.
constexpr Color DIMMER = Color(0.008f, 0.016f, 0.038f, 1.0f);

using modal_look::fill_parent;
using modal_look::flat_box;

// Without a Locale the key itself is shown, so the panel can still be built.
std::string tr(std::string_view key) {
    const Locale* l = Locale::get();
    return l ? l->t(key) : std::string(key);
}

// Returns null when the name has no path or the image comes out empty. Nothing is cached here, so
// each build of the panel loads its icons again.
std::shared_ptr<Texture> file_texture(std::string_view name) {
    const auto path = Resources::path_of(name);
    if (!path) return nullptr;
    Image img = Image::load_png(*path);
    return img.is_empty() ? nullptr : Texture::create_from_image(img);
}

// The tag is drawn as it stands, while title and desc are locale keys that go through tr() on
// every build. That is why the table can be constant and still follow the language.
struct Gesture {
    std::string_view tag, title, desc;
    Color tint;
};
constexpr Gesture GESTURES[] = {
    {"HOLD", "tutorial.hold", "tutorial.hold_desc", UiKit::CYAN},
    {"DRAG", "tutorial.drag", "tutorial.drag_desc", UiKit::GOLD},
    {"FLICK", "tutorial.flick", "tutorial.flick_desc", UiKit::MAGENTA},
    {"TRACE", "tutorial.trace", "tutorial.trace_desc", UiKit::PURPLE},
};

// As with Gesture, title and desc are locale keys and the tag is shown untranslated. The icon is a
// resource name for file_texture().
struct NoteType {
    std::string_view tag, icon, title, desc;
    Color tint;
};
constexpr NoteType NOTE_TYPES[] = {
    {"TAP", "assets/sprites/icons/ostravine_musical-notes.png", "tutorial.note_tap_title",
     "tutorial.note_tap_desc", UiKit::CYAN},
    {"HOLD", "assets/sprites/icons/ostravine_ring.png", "tutorial.note_hold_title", "tutorial.note_hold_desc",
     UiKit::PURPLE},
    {"DRAG", "assets/sprites/icons/ostravine_circle.png", "tutorial.note_drag_title",
     "tutorial.note_drag_desc", UiKit::GOLD},
    {"FLICK", "assets/sprites/icons/ostravine_falling-star.png", "tutorial.note_flick_title",
     "tutorial.note_flick_desc", UiKit::MAGENTA},
    {"PULSE", "assets/sprites/icons/vennic_medal.png", "tutorial.note_pulse_title",
     "tutorial.note_pulse_desc", Color::rgb8(0xFF, 0x8F, 0xA3)},
    {"TRACE", "assets/sprites/notes/trace_flame.png", "tutorial.note_trace_title", "tutorial.note_trace_desc",
     Color::rgb8(0x7B, 0xDF, 0xF2)},
};

}  // namespace

// Only stores the data; widgets are created when the modal enters the tree, since build() needs
// the UiKit fetched there.
TutorialModal::TutorialModal(GameDataParts data) : Control("TutorialModal"), _data(std::move(data)) {}
TutorialModal::~TutorialModal() = default;

// Grade 0 takes the perfect bound, 1 the great bound and any other value the good bound, always
// for a tap note. Bounds and assist are in seconds: 0.045 with an assist of 0.010 gives 0.055 and
// the text "±55 ms". Rounding matters because a product such as 54.999 would otherwise be cut to
// 54.
std::string TutorialModal::window_text(int grade, double assist_delta, bool touch) {
    const JudgeWindow w = JudgeRules::window_for(NoteKind::Tap, touch);
    const double bound = grade == 0 ? w.perfect : grade == 1 ? w.great : w.good;
    char buf[32];
    std::snprintf(buf, sizeof buf, "±%d ms", static_cast<int>(std::lround((bound + assist_delta) * 1000.0)));
    return buf;
}

// Indices 0 to 2 are left, 3 to 5 centre and 6 to 8 right. The range is not checked: a negative
// index counts as left and one above 8 as right.
std::string_view TutorialModal::side_key(int index) {
    if (index <= 2) return "tutorial.lane_left";
    if (index >= 6) return "tutorial.lane_right";
    return "tutorial.lane_center";
}

// Null before the first build and in touch mode, where no key demo is created. The same holds for
// the status and hint labels, so callers must check.
TrackKeysDemo* TutorialModal::demo() const {
    return _demo.get();
}
Label* TutorialModal::demo_status() const {
    return _demo_status.get();
}
Label* TutorialModal::demo_hint() const {
    return _demo_hint.get();
}
QuorvaleButton* TutorialModal::close_button() const {
    return _close_btn.get();
}
Control* TutorialModal::panel_box() const {
    return _panel.get();
}

// Everything below the guard happens once. A second pass would connect the language signal again
// and add a second set of widgets beside the first.
void TutorialModal::_enter_tree() {
    Control::_enter_tree();
    if (_started) return;
    _started = true;
    _kit = UiKit::get();
    fill_parent(*this);
    set_mouse_filter(MouseFilter::Stop);
    set_z_index(DRAW_ORDER);
    // A language change only queues a rebuild, and the flag folds further changes into the one
    // already waiting. It is cleared before rebuild() runs, so a later change can queue the next
    // one.
    if (Locale* l = Locale::get())
        l->language_changed.connect(this, [this](const std::string&) {
            if (_closing || _rebuild_queued) return;
            _rebuild_queued = true;
            call_deferred([this] {
                _rebuild_queued = false;
                rebuild();
            });
        });
    build();
    // The animation and the focus both use references that build() fills, so they have to follow
    // it.
    modal_look::pop_in(*this, _panel.get(), 0.94f);
    if (QuorvaleButton* b = _close_btn.get()) b->grab_focus();
}

// The size is read when the deferred call runs rather than straight after the build. A panel of
// 1180 by 852 gets its pivot at (590, 426), so scaling works about its centre. The weak reference
// covers a panel that has gone by then.
void TutorialModal::centre_pivot_later() {
    WeakRef<PanelContainer> ref = _panel;
    call_deferred([ref] {
        if (PanelContainer* p = ref.get()) p->set_pivot_offset(p->size() * 0.5f);
    });
}

// Does nothing while the modal is closing or outside the tree, which also covers a deferred call
// that arrives late.
void TutorialModal::rebuild() {
    if (_closing || !is_inside_tree()) return;
    // The old children must be marked before build() adds the new ones, or the loop would free
    // those as well.
    for (const auto& c : children()) c->queue_free();
    // Freed at the end of the frame; hidden until then so the old content never shows twice.
    for (const auto& c : children())
        if (auto* ctl = c->as<Control>()) ctl->hide();
    build();
    // A rebuild has no opening animation, so the new panel is put at full scale directly.
    if (PanelContainer* p = _panel.get()) p->set_scale({1, 1});
    centre_pivot_later();
    // The focus may have been on a widget that is about to be freed, so it moves to the new close
    // button.
    if (QuorvaleButton* b = _close_btn.get()) b->grab_focus();
}

// Returns a row that has no parent yet; the caller takes ownership and adds it to a column.
// build_language() also appends its description to the returned row.
std::unique_ptr<BoxContainer> TutorialModal::heading(std::string_view number, std::string_view title) {
    auto row = std::make_unique<HBoxContainer>("Heading");
    row->add_theme_constant_override("separation", 12);
    auto* n = row->add(_kit->display_label(number, 24, _accent.with_alpha(0.85f)));
    n->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* t = row->add(_kit->label(title, 20, UiKit::INK));
    t->set_v_size_flags(SIZE_SHRINK_CENTER);
    return row;
}

// Without a UiKit the modal stays empty and _builds is not raised. The section builders use _kit
// unchecked, so they rely on this guard. Without game data the accent falls back to cyan, the
// platform text is empty and the mode counts as not touch.
void TutorialModal::build() {
    if (!_kit) return;
    ++_builds;
    const GameDataParts& gd = _data;
    const Locale* loc = Locale::get();
    _accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    const bool touch = gd && gd.device()->is_touch_mode();
    const std::string platform = gd ? gd.device()->platform_label() : std::string();

    // The dimmer is added before the host so that the panel is drawn over it. It stops the
    // pointer, while the host that fills the same area ignores it.
    auto* dim = make_child<ColorRect>(DIMMER, "Dimmer");
    fill_parent(*dim);
    dim->set_modulate(Color(1, 1, 1, 0.8f));
    dim->set_mouse_filter(MouseFilter::Stop);
    auto* host = make_child<CenterContainer>("Host");
    fill_parent(*host);
    host->set_mouse_filter(MouseFilter::Ignore);
    auto* panel = host->make_child<PanelContainer>("Panel");
    panel->set_custom_minimum_size({MIN_WIDTH, MIN_HEIGHT});
    panel->add_theme_stylebox_override("panel", _kit->glass_style(_accent, 0.86f, 18));
    _kit->add_liquid_glass(panel, _accent, 18.0f, 0.85f, 0);
    _kit->add_panel_backing(panel, "panel_lg", 0.14f);
    // The widget tree owns the panel; the modal holds only a weak reference, as it does for the
    // close button and the demo widgets.
    _panel = WeakRef<PanelContainer>(panel);
    auto* scroll = panel->make_child<ScrollContainer>("Scroll");
    // Sideways scrolling is off, so long texts have to wrap; the description labels set word
    // wrapping for this reason.
    scroll->set_horizontal_scroll_mode(ScrollMode::Disabled);
    scroll->set_deadzone(6);
    if (ScrollBar* bar = scroll->v_scroll_bar()) bar->set_custom_minimum_size({5, 0});
    auto* col = scroll->make_child<VBoxContainer>("Column");
    col->set_h_size_flags(SIZE_EXPAND_FILL);
    col->set_v_size_flags(SIZE_EXPAND_FILL);
    col->add_theme_constant_override("separation", 14);

    // Header
    auto* header = col->make_child<HBoxContainer>("Header");
    auto* titles = header->make_child<VBoxContainer>();
    titles->set_h_size_flags(SIZE_EXPAND_FILL);
    char tag[128];
    // The size limit cuts an overlong platform name instead of writing past the buffer.
    std::snprintf(tag, sizeof tag, "HOW TO PLAY · %s", platform.c_str());
    titles->add(_kit->micro_label(tag, 12, UiKit::DIM));
    titles->add(_kit->gradient_label(tr("tutorial.title"), 40, UiKit::INK, _accent));
    auto* pill = header->make_child<PanelContainer>("Platform");
    pill->add_theme_stylebox_override(
        "panel", flat_box(_accent.with_alpha(0.08f), _accent.with_alpha(0.35f), 1, 14, 8));
    pill->set_v_size_flags(SIZE_SHRINK_CENTER);
    pill->add(_kit->label(platform, 14, _accent));
    // With a Locale, ui_key() picks the key to translate; without one the plain key is used and
    // shown.
    auto close = _kit->button(tr(loc ? loc->ui_key("tutorial.close") : std::string("tutorial.close")),
                              "ghost", 44, 18);
    close->set_accent(_accent);
    close->set_v_size_flags(SIZE_SHRINK_CENTER);
    close->pressed.connect(this, [this] { close_modal(); });
    // The button is moved into the header here, so its accent, flags and handler are set
    // beforehand and later access goes through the weak reference.
    _close_btn = WeakRef<QuorvaleButton>(header->add(std::move(close)));
    _kit->add_glow_line(col, _accent, 1.0f);

    build_language(col);

    auto* columns = col->make_child<HBoxContainer>("Columns");
    columns->add_theme_constant_override("separation", 26);
    columns->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* left = columns->make_child<VBoxContainer>("Left");
    left->set_h_size_flags(SIZE_EXPAND_FILL);
    left->add_theme_constant_override("separation", 12);
    // After a rebuild the old demo widgets live until the end of the frame. Clearing the
    // references keeps a touch build, which creates no demo, from still pointing at them.
    _demo.reset();
    _demo_status.reset();
    _demo_hint.reset();
    // Touch mode shows a note in place of the track section, so the headings then go from 00
    // straight to 02.
    if (touch) {
        left->add(_kit->vspace(2));
        auto* note = left->add(_kit->label(tr("tutorial.touch_note"), 15, UiKit::MUTED));
        note->set_autowrap_mode(AutowrapMode::WordSmart);
    } else {
        build_track(left);
    }
    left->add(_kit->hsep(0.08f));
    build_gestures(left);
    left->add(_kit->hsep(0.08f));
    build_tilt(left);
    auto* right = columns->make_child<VBoxContainer>("Right");
    right->set_custom_minimum_size({452, 0});
    right->add_theme_constant_override("separation", 12);
    build_notes(right);
    // An empty control that takes the spare height and so pushes the timing box to the bottom of
    // the column.
    auto* push = right->make_child<Control>();
    push->set_v_size_flags(SIZE_EXPAND_FILL);
    build_timing(right);

    col->add(_kit->hsep(0.1f));
    auto* footer = col->make_child<HBoxContainer>("Footer");
    auto* ft = footer->add(_kit->label(tr("tutorial.footer"), 14, UiKit::DIM));
    ft->set_h_size_flags(SIZE_EXPAND_FILL);
    ft->set_autowrap_mode(AutowrapMode::WordSmart);
    // Ends in the same close_modal() as the header button and Escape, so each way out stores the
    // seen flag.
    auto got = _kit->button(tr("tutorial.got_it"), "primary", 48, 18);
    got->set_accent(_accent);
    got->set_custom_minimum_size({180, 48});
    got->pressed.connect(this, [this] { close_modal(); });
    footer->add(std::move(got));

    // The panel keeps its least size on a large window too; what does not fit scrolls inside it.
    _kit->fit_panel_to_viewport(host, panel, 16.0f);
}

// Adds one button for each entry of Locale::LANGS. Without a Locale none is marked as current and
// pressing one has no effect.
void TutorialModal::build_language(BoxContainer* col) {
    const Locale* loc = Locale::get();
    auto* head = col->add(heading("00", tr("settings.language")));
    auto* desc = head->add(_kit->label(tr("settings.language_desc"), 14, UiKit::MUTED));
    desc->set_v_size_flags(SIZE_SHRINK_CENTER);
    desc->set_h_size_flags(SIZE_EXPAND_FILL);
    desc->set_autowrap_mode(AutowrapMode::WordSmart);
    auto* row = col->make_child<HBoxContainer>("Languages");
    row->add_theme_constant_override("separation", 6);
    for (const LanguageEntry& e : Locale::LANGS) {
        const bool current = loc && e.code == loc->code();
        auto b = _kit->button(e.native, current ? "primary" : "ghost", 38, UiKit::MIN_FONT);
        b->set_accent(_accent);
        // The primary look brings a large caption of its own when it enters the tree; the current
        // language is marked by its fill, so the row keeps one size.
        QuorvaleButton* raw = b.get();
        raw->tree_entered.connect(raw,
                                  [raw] { raw->add_theme_font_size_override("font_size", UiKit::MIN_FONT); });
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        b->set_name(std::string("Lang_") + std::string(e.code));
        // The handler owns a copy of the code, so it does not depend on the loop variable.
        // Choosing the current language returns early, without a sound or a call to
        // set_language().
        b->pressed.connect(this, [code = std::string(e.code)] {
            Locale* l = Locale::get();
            if (!l || code == l->code()) return;
            if (AudioDirector* a = AudioDirector::get()) a->play_ui();
            l->set_language(code, true);
        });
        row->add(std::move(b));
    }
}

// Used only outside touch mode. The pointer reaches this section through the two demo signals,
// while keys go through _unhandled_input().
void TutorialModal::build_track(BoxContainer* col) {
    col->add(heading("01", tr("tutorial.track_head")));
    auto* d = col->add(_kit->label(tr("tutorial.track_desc"), 14, UiKit::MUTED));
    d->set_autowrap_mode(AutowrapMode::WordSmart);
    auto demo = std::make_unique<TrackKeysDemo>();
    demo->set_h_size_flags(SIZE_SHRINK_CENTER);
    // The demo is not in the tree yet, so this only stores the colour; its styles are built from
    // it on entry.
    demo->set_accent(_accent);
    demo->demo_pressed.connect(this, [this](int i) { demo_pressed(i); });
    // This follows pointer releases only, because set_key() emits no signal when a key goes up.
    demo->demo_released.connect(this, [this](int) {
        if (Label* h = _demo_hint.get()) h->set_text(tr("tutorial.demo_released"));
    });
    _demo = WeakRef<TrackKeysDemo>(col->add(std::move(demo)));
    auto* status_row = col->make_child<HBoxContainer>("Status");
    status_row->add_theme_constant_override("separation", 8);
    status_row->add(_kit->label("◆", 14, _accent));
    _demo_status = WeakRef<Label>(status_row->add(_kit->label(tr("tutorial.demo_idle"), 15, UiKit::INK)));
    _demo_hint = WeakRef<Label>(col->add(_kit->label(tr("tutorial.demo_hint"), 13, UiKit::DIM)));
}

// Shared by pointer and key presses. The range check protects the LANE_KEYS lookup. Index 3 passes
// its letter, the number 4 and the centre side to the text; without a Locale only the letter is
// shown. The sound plays even when there is no status label.
void TutorialModal::demo_pressed(int index) {
    if (index < 0 || index > 8) return;
    if (Label* s = _demo_status.get()) {
        const Locale* l = Locale::get();
        const std::string side = tr(side_key(index));
        const std::string letter(LANE_KEYS[static_cast<size_t>(index)]);
        s->set_text(l ? l->t("tutorial.demo_pressed", letter, index + 1, side) : letter);
    }
    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
}

// Two columns turn the four gestures into a two by two grid, filled in table order.
void TutorialModal::build_gestures(BoxContainer* col) {
    col->add(heading("02", tr("tutorial.mouse_head")));
    auto* grid = col->make_child<GridContainer>("Gestures");
    grid->set_columns(2);
    grid->add_theme_constant_override("h_separation", 10);
    grid->add_theme_constant_override("v_separation", 10);
    for (const Gesture& g : GESTURES) {
        auto* card = grid->make_child<PanelContainer>();
        card->set_h_size_flags(SIZE_EXPAND_FILL);
        card->add_theme_stylebox_override(
            "panel", flat_box(g.tint.with_alpha(0.055f), g.tint.with_alpha(0.22f), 1, 12, 12));
        auto* c = card->make_child<VBoxContainer>();
        auto* top = c->make_child<HBoxContainer>();
        top->add_theme_constant_override("separation", 8);
        top->add(_kit->display_label(g.tag, 16, g.tint));
        top->add(_kit->label(tr(g.title), 15, UiKit::INK));
        auto* d = c->add(_kit->label(tr(g.desc), 13, UiKit::MUTED));
        d->set_autowrap_mode(AutowrapMode::WordSmart);
    }
}

// The key caption is fixed text; only the heading, title and description are translated.
void TutorialModal::build_tilt(BoxContainer* col) {
    col->add(heading("03", tr("tutorial.tilt_head")));
    auto* card = col->make_child<PanelContainer>("Tilt");
    card->add_theme_stylebox_override(
        "panel", flat_box(UiKit::PURPLE.with_alpha(0.055f), UiKit::PURPLE.with_alpha(0.22f), 1, 12, 12));
    auto* row = card->make_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 14);
    auto* keys = row->add(_kit->display_label("Q / E", 22, UiKit::PURPLE));
    keys->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto* c = row->make_child<VBoxContainer>();
    c->set_h_size_flags(SIZE_EXPAND_FILL);
    c->add(_kit->label(tr("tutorial.tilt_title"), 15, UiKit::INK));
    auto* d = c->add(_kit->label(tr("tutorial.tilt_desc"), 13, UiKit::MUTED));
    d->set_autowrap_mode(AutowrapMode::WordSmart);
}

// Each table entry becomes a header line with icon, tag and title, followed by a wrapped
// description.
void TutorialModal::build_notes(BoxContainer* col) {
    col->add(heading("04", tr("tutorial.notes_head")));
    for (const NoteType& n : NOTE_TYPES) {
        auto* card = col->make_child<VBoxContainer>();
        card->add_theme_constant_override("separation", 4);
        auto* top = card->make_child<HBoxContainer>();
        top->add_theme_constant_override("separation", 10);
        auto* sq = top->make_child<PanelContainer>("IconBox");
        sq->set_custom_minimum_size({36, 36});
        sq->add_theme_stylebox_override(
            "panel", flat_box(n.tint.with_alpha(0.12f), n.tint.with_alpha(0.45f), 1, 8, 5));
        auto* icon = sq->make_child<TextureRect>();
        // The image's own size is ignored, so a large picture is scaled into the 36 by 36 box
        // instead of stretching it.
        icon->set_expand_mode(ExpandMode::IgnoreSize);
        icon->set_stretch_mode(StretchMode::KeepAspectCentered);
        // Moves the tint 45 percent of the way to white so the icon stands out from its box. The
        // PULSE tint (255, 143, 163) becomes about (255, 193, 204).
        icon->set_modulate(n.tint.lerp(Color(1, 1, 1, 1), 0.45f).with_alpha(0.96f));
        icon->set_texture(file_texture(n.icon));  // a missing file leaves the square empty
        auto* t = top->add(_kit->display_label(n.tag, 16, n.tint));
        t->set_v_size_flags(SIZE_SHRINK_CENTER);
        auto* title = top->add(_kit->label(tr(n.title), 15, UiKit::MUTED));
        title->set_v_size_flags(SIZE_SHRINK_CENTER);
        auto* d = card->add(_kit->label(tr(n.desc), 13, UiKit::INK.with_alpha(0.72f)));
        d->set_autowrap_mode(AutowrapMode::WordSmart);
    }
}

// Assist and touch mode are read while building, so a later change to either shows only after the
// next rebuild. Without game data the assist is 0 and the non-touch windows are used.
void TutorialModal::build_timing(BoxContainer* col) {
    const GameDataParts& gd = _data;
    const Locale* loc = Locale::get();
    const double assist = gd ? gd.settings()->assist_delta() : 0.0;
    const bool touch = gd && gd.device()->is_touch_mode();
    auto* panel = col->make_child<PanelContainer>("Timing");
    panel->add_theme_stylebox_override("panel",
                                       flat_box(Color(0, 0, 0, 0.28f), Color(1, 1, 1, 0.06f), 1, 14, 16));
    auto* c = panel->make_child<VBoxContainer>();
    c->add_theme_constant_override("separation", 10);
    c->add(_kit->label(tr("tutorial.timing_head"), 15, _accent.with_alpha(0.75f)));
    auto* items = c->make_child<HBoxContainer>();
    const Color colours[3] = {UiKit::CYAN, UiKit::PURPLE, UiKit::GOLD};
    // The grade number selects the window, the colour and the judge name together, so all three
    // must keep the same order. Without a Locale the names are blank but the windows still appear.
    for (int g = 0; g < 3; ++g) {
        auto* item = items->make_child<VBoxContainer>(std::string("Grade") + std::to_string(g));
        item->set_h_size_flags(SIZE_EXPAND_FILL);
        auto* w = item->add(_kit->display_label(window_text(g, assist, touch), 24, colours[g]));
        w->set_horizontal_alignment(HorizontalAlignment::Center);
        auto* name = item->add(_kit->label(loc ? loc->judge_name(g) : std::string(), 13, UiKit::MUTED));
        name->set_horizontal_alignment(HorizontalAlignment::Center);
    }
    auto* d = c->add(_kit->label(tr("tutorial.timing_desc"), 13, UiKit::DIM));
    d->set_autowrap_mode(AutowrapMode::WordSmart);
}

// Key repeats are dropped first, so holding a key neither repeats the sound nor closes twice.
// Escape is tested before the demo checks and therefore also works in touch mode or without game
// data.
void TutorialModal::_unhandled_input(InputEvent& event) {
    if (event.kind != InputKind::Key || event.echo) return;
    if (event.pressed && (event.keycode == Key::ESCAPE || event.physical_keycode == Key::ESCAPE)) {
        event.handled = true;
        close_modal();
        return;
    }
    TrackKeysDemo* d = _demo.get();
    const GameDataParts& gd = _data;
    if (!d || !gd || gd.device()->is_touch_mode()) return;
    // The physical key is tried first, so the caps follow key positions on other keyboard layouts;
    // the logical key is the fallback. A negative result from both leaves the event unhandled.
    int index = key_column(event.physical_keycode);
    if (index < 0) index = key_column(event.keycode);
    if (index < 0) return;
    event.handled = true;
    // Releases are passed on too, or the cap would stay lit. Since set_key() is silent, the status
    // text and sound need the separate demo_pressed() call on a press.
    d->set_key(index, event.pressed);
    if (event.pressed) demo_pressed(index);
}

// The flag is set before the fade starts, so a second press during it cannot store, animate or
// emit again. Outside the tree the call returns without setting it, and the modal can still be
// closed later.
void TutorialModal::close_modal() {
    if (_closing || !is_inside_tree()) return;
    _closing = true;
    if (LocalStore* store = LocalStore::get()) store->set_value("guide", "key_table_seen", Variant(true));
    Tween* tw = create_tween();
    // Parallel mode runs the fade and the slight shrink together, so closing takes 0.14 seconds
    // rather than twice that.
    tw->set_parallel(true);
    tween_alpha(*tw, this, 0.0f, 0.14);
    if (PanelContainer* p = _panel.get()) tween_scale(*tw, p, Vec2{0.97f, 0.97f}, 0.14);
    // closed is emitted before queue_free(), so listeners run while the modal still exists.
    tw->finished.connect(this, [this] {
        closed.emit();
        queue_free();
    });
}

}  // namespace qv
