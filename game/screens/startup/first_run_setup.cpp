/*
 * Runs a short wizard whose pages are rebuilt from the settings each time they are shown. _ready()
 * fixes the list of steps and builds the lasting parts: header, dots, footer buttons. render()
 * then swaps in a fresh body for _step and lets one build function fill it. Navigation and
 * language changes go through queue_render(), which defers the rebuild and merges requests.
 * Choices write straight to the settings store, so a rebuilt page finds them again. finish() sets
 * _closing, which stops input and pending renders, and emits finished once the fade is over.
 */
#include "game/screens/startup/first_run_setup.h"

#include <cmath>
#include <memory>

#include "game/data/settings_table.h"
#include "game/screens/guides/note_preview.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/haptics.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/segment_option.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

struct StepInfo {
    std::string_view id, icon, title, desc;
};
// The ids match the entries of FirstRunSetup::_steps. The order matters at one point: info_for()
// falls back to index 3, so the haptic entry has to stay there.
constexpr StepInfo STEP_INFO[] = {
    {"lang", "circle", "setup.lang_title", "setup.lang_desc"},
    {"note", "musical-notes", "setup.note_title", "setup.note_desc"},
    {"feel", "clockwork", "setup.feel_title", "setup.feel_desc"},
    {"haptic", "boombox", "setup.haptic_title", "setup.haptic_desc"},
};

const StepInfo& info_for(std::string_view id) {
    for (const StepInfo& s : STEP_INFO)
        if (s.id == id) return s;
    return STEP_INFO[3];  // any other id builds the vibration step
}

// Without a locale the key itself is shown, so a page can still be built.
std::string tr(std::string_view key) {
    const Locale* loc = Locale::get();
    return loc ? loc->t(key) : std::string(key);
}

// Adds a label and ties it to its key, which lets retranslate_tree() update it later. The returned
// pointer is owned by the parent.
Label* bound(Control* parent, std::string_view key, int size, Color color) {
    auto l = UiKit::get()->label(tr(key), size, color);
    Label* out = parent->add(std::move(l));
    if (const Locale* loc = Locale::get()) loc->bind_label(out, key);
    return out;
}

std::shared_ptr<StyleBoxFlat> round_box(Color fill, int radius, Color border = {}, int border_w = 0) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->set_corner_radius_all(radius);
    // With a width of 0 the border colour is ignored and the box keeps its default border.
    if (border_w > 0) {
        s->border_color = border;
        s->set_border_width_all(border_w);
    }
    return s;
}

}  // namespace

FirstRunSetup::FirstRunSetup(GameDataParts data) : Control("FirstRunSetup"), _data(std::move(data)) {}

// Picks the entry of SPEEDS nearest to the stored value. For 1.0 the distances are 0.15, 0.10 and
// 0.35, so 1.1 is chosen. The strict comparison keeps the earlier, slower entry on a tie, and a
// NaN yields 0.85 because no comparison succeeds.
double FirstRunSetup::closest_speed(double stored) {
    double best = SPEEDS[0];
    double best_d = std::abs(stored - best);
    for (double s : SPEEDS) {
        const double d = std::abs(stored - s);
        if (d < best_d) {
            best = s;
            best_d = d;
        }
    }
    return best;
}

void FirstRunSetup::_ready() {
    const GameDataParts& gd = _data;
    _touch = gd && gd.device()->is_touch_mode();
    _accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    const Haptics* hp = Haptics::get();
    _steps = {"lang", "note", "feel"};
    // The vibration step exists only where haptics are available, so there are three or four
    // steps. The list does not change afterwards, which keeps the dots made below in line with it.
    if (hp && hp->available()) _steps.emplace_back("haptic");

    OverlayFrameLook look;
    look.accent = _accent;
    look.dim_color = Color(0.004f, 0.01f, 0.026f, 1.0f);
    look.min_size = _touch ? Vec2(1160, 640) : Vec2(1080, 700);
    look.fill_alpha = 0.9f;
    look.separation = 16;
    _frame = OverlayFrame::build(this, look);
    UiKit* kit = UiKit::get();
    // Leaving here keeps _body null, and render() tests for that before it touches the footer
    // buttons, which would be null as well.
    if (!kit) return;
    VBoxContainer* col = _frame.column;

    auto* head = col->make_child<HBoxContainer>("Header");
    head->add_theme_constant_override("separation", 16);
    auto* badge = head->make_child<PanelContainer>("Badge");
    badge->set_custom_minimum_size({60, 60});
    badge->add_theme_stylebox_override("panel",
                                       round_box(_accent.with_alpha(0.14f), 16, _accent.with_alpha(0.6f), 2));
    auto star = kit->icon_rect("falling-star", 34, _accent);
    star->set_stretch_mode(StretchMode::KeepAspectCentered);
    badge->add(std::move(star));
    auto* titles = head->make_child<VBoxContainer>("Titles");
    titles->set_h_size_flags(SIZE_EXPAND_FILL);
    Label* title = titles->add(kit->gradient_label(tr("setup.title"), 34, _accent));
    if (const Locale* loc = Locale::get()) loc->bind_label(title, "setup.title");
    bound(titles, "setup.subtitle", 15, UiKit::MUTED);
    _dot_row = head->make_child<HBoxContainer>("Dots");
    _dot_row->add_theme_constant_override("separation", 10);
    _dot_row->set_v_size_flags(SIZE_SHRINK_CENTER);
    // One dot per step, built once; refresh_dots() just restyles them as _step moves.
    for (size_t i = 0; i < _steps.size(); ++i) {
        auto* dot = _dot_row->make_child<PanelContainer>("Dot");
        dot->set_custom_minimum_size({12, 12});
        _dots.push_back(dot);
    }
    kit->add_glow_line(col, _accent, 1.0f);

    // An empty placeholder: the first render() replaces it at once, but needs its parent and index
    // to put the real body between the glow line and the footer.
    _body = col->make_child<VBoxContainer>("Body");
    _body->set_v_size_flags(SIZE_EXPAND_FILL);
    _body->add_theme_constant_override("separation", 14);

    auto* foot = col->make_child<HBoxContainer>("Footer");
    foot->add_theme_constant_override("separation", 14);
    Label* hint = bound(foot, "setup.footer", 14, UiKit::DIM);
    hint->set_h_size_flags(SIZE_EXPAND_FILL);
    hint->set_v_size_flags(SIZE_SHRINK_CENTER);
    _back = foot->add(kit->button(tr("setup.back"), "ghost", 52.0f));
    _back->set_custom_minimum_size({150, 52});
    _next = foot->add(kit->button(tr("setup.next"), "primary", 52.0f));
    _next->set_custom_minimum_size({190, 52});
    for (QuorvaleButton* b : {_back, _next}) b->set_accent(_accent);
    if (const Locale* loc = Locale::get()) {
        loc->bind_button(_back, "setup.back");
        loc->bind_button(_next, "setup.next");
    }
    _back->pressed.connect(this, [this] { go_back(); });
    _next->pressed.connect(this, [this] { go_next(); });

    // Has to come after the footer, since render() uses _back and _next without a null test.
    render(false);
    if (Locale* l = Locale::get()) {
        l->language_changed.connect(this, [this](const std::string&) {
            if (_closing || !is_inside_tree()) return;
            // A translation pass alone would not do: segment captions are fixed text resolved at
            // build time, and the highlighted language button depends on the current code. So the
            // whole page is built again.
            queue_render(false);
        });
    }
    _frame.intro(this, 0.94f, 0.24, 0.96f, 0.5);
}

// Merges several requests into one rebuild. The page shown is that of _step at the time the
// deferred call runs, while the animate flag is taken from the first request of the batch.
void FirstRunSetup::queue_render(bool animate) {
    if (_render_queued) return;
    _render_queued = true;
    call_deferred([this, animate] {
        // Cleared before rendering, so a request made during render() queues a new pass instead of
        // being dropped.
        _render_queued = false;
        if (!_closing) render(animate);
    });
}

// Replaces the whole page with the one for _step and brings dots, Back and Next in line with it.
// Controls of the old page must not be kept across this call.
void FirstRunSetup::render(bool animate) {
    UiKit* kit = UiKit::get();
    if (!kit || !_body) return;
    // A fresh body replaces the old one at once; the old one goes at the end of the frame.
    Control* old = _body;
    _body = old->parent()
                ->add_child_at(std::make_unique<VBoxContainer>("Body"), old->index_in_parent())
                ->as<Control>();
    _body->set_v_size_flags(SIZE_EXPAND_FILL);
    _body->add_theme_constant_override("separation", 14);
    old->set_visible(false);
    old->set_name("OldBody");
    old->queue_free();
    // The old preview goes away with the old body. Clearing the pointer keeps preview() from
    // handing it out on pages that have none; build_note() sets it again.
    _preview = nullptr;

    // Keeps the index valid: with three steps the range is 0 to 2. The list is filled before _body
    // is set, so the upper bound cannot fall below 0 here.
    _step = std::clamp(_step, 0, static_cast<int>(_steps.size()) - 1);
    const StepInfo& info = info_for(_steps[static_cast<size_t>(_step)]);
    auto* body = static_cast<VBoxContainer*>(_body);
    auto* head = body->make_child<HBoxContainer>("StepHead");
    head->add_theme_constant_override("separation", 14);
    head->add(kit->icon_rect(info.icon, 36, _accent));
    auto* texts = head->make_child<VBoxContainer>();
    texts->set_h_size_flags(SIZE_EXPAND_FILL);
    bound(texts, info.title, 24, UiKit::INK);
    Label* desc = bound(texts, info.desc, 15, UiKit::MUTED);
    desc->set_autowrap_mode(AutowrapMode::WordSmart);
    auto* content = body->make_child<VBoxContainer>("Content");
    content->add_theme_constant_override("separation", 16);
    content->set_v_size_flags(SIZE_EXPAND_FILL);
    if (info.id == "lang")
        build_language(content);
    else if (info.id == "note")
        build_note(content);
    else if (info.id == "feel")
        build_feel(content);
    else
        build_haptic(content);

    refresh_dots();
    _back->set_disabled(_step == 0);
    const bool last = _step == static_cast<int>(_steps.size()) - 1;
    if (const Locale* loc = Locale::get()) {
        // Next is one button kept for all steps, so its key is set on every render; going back
        // from the last page turns "setup.finish" into "setup.next" again. The translation pass
        // follows so that it sees the new key.
        loc->bind_button(_next, last ? "setup.finish" : "setup.next");
        loc->retranslate_tree(this);
    }
    if (animate) {
        // The body starts fully transparent and fades in over 0.2 seconds; header and footer stay
        // visible.
        _body->set_modulate(Color(1, 1, 1, 0));
        tween_alpha(*create_tween(), _body, 1.0f, 0.2);
    }
}

// Derives each dot's look from its index against _step. With _step at 1, dot 0 is "done" and
// dimmed, dot 1 is "current" with a glow, and later dots are faint.
void FirstRunSetup::refresh_dots() {
    for (size_t i = 0; i < _dots.size(); ++i) {
        const int idx = static_cast<int>(i);
        std::shared_ptr<StyleBoxFlat> s;
        if (idx == _step) {
            s = round_box(_accent, 6);
            s->shadow_color = _accent.with_alpha(0.55f);
            s->shadow_size = 8;
        } else if (idx < _step) {
            s = round_box(_accent.with_alpha(0.42f), 6);
        } else {
            s = round_box(Color(1, 1, 1, 0.14f), 6);
        }
        _dots[i]->add_theme_stylebox_override("panel", s);
        // Repeats the state as text, so it can be read without comparing styles.
        _dots[i]->set_meta("dot_state", Variant(idx == _step ? "current" : (idx < _step ? "done" : "later")));
    }
}

void FirstRunSetup::build_language(VBoxContainer* content) {
    UiKit* kit = UiKit::get();
    auto* grid = content->make_child<GridContainer>("Languages");
    grid->set_columns(4);
    grid->add_theme_constant_override("h_separation", 12);
    grid->add_theme_constant_override("v_separation", 12);
    const Locale* loc = Locale::get();
    // Without a locale the "zh" entry is highlighted, but pick_language() then returns early and
    // the buttons have no effect.
    const std::string current = loc ? loc->code() : std::string("zh");
    for (const LanguageEntry& e : Locale::LANGS) {
        auto* b = grid->add(kit->button(e.native, e.code == current ? "primary" : "ghost", 58.0f, 20));
        b->set_accent(_accent);
        b->set_h_size_flags(SIZE_EXPAND_FILL);
        b->set_meta("lang_code", Variant(e.code));
        // The handler outlives this loop, so it captures its own copy of the code.
        const std::string code(e.code);
        b->pressed.connect(this, [this, code] { pick_language(code); });
    }
}

// Choosing the current language is ignored, so it neither plays a sound nor rebuilds the page. The
// rebuild is not started here but by the language_changed handler set up in _ready().
void FirstRunSetup::pick_language(std::string_view code) {
    Locale* loc = Locale::get();
    if (_closing || !loc || loc->code() == code) return;
    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
    loc->set_language(code);
}

// Adds a titled segment row. `current` has to equal the value of one of the options for that
// option to match.
void FirstRunSetup::add_row(VBoxContainer* parent, std::string_view title_key,
                            std::vector<SegmentOption> options, const Variant& current,
                            std::function<void(const Variant&)> on_change) {
    auto* row = parent->make_child<VBoxContainer>("Row");
    row->add_theme_constant_override("separation", 8);
    bound(row, title_key, 16, UiKit::MUTED);
    auto* seg = row->make_child<SegmentControl>();
    // setup() runs before the signal is connected, so setting the initial choice cannot reach
    // on_change and write a setting.
    seg->setup(std::move(options), current);
    seg->changed.connect(this, [this, on_change = std::move(on_change)](const Variant& v) {
        // During the closing fade the row is still on screen, so changes are dropped here for
        // every row at once.
        if (!_closing) on_change(v);
    });
}

void FirstRunSetup::build_note(VBoxContainer* content) {
    const GameDataParts& gd = _data;
    const Locale* loc = Locale::get();
    auto* split = content->make_child<HBoxContainer>("NoteSplit");
    split->add_theme_constant_override("separation", 24);
    auto* rows = split->make_child<VBoxContainer>("Rows");
    rows->set_h_size_flags(SIZE_EXPAND_FILL);
    rows->add_theme_constant_override("separation", 18);
    // Without game data the table's defaults stand in, so the page still opens with a valid
    // selection.
    const Settings now = gd ? gd.settings()->values() : SettingsTable::read(SettingsTable::defaults());
    const NoteShape shape = now.note_shape;
    const NoteStyle style = now.note_style;
    std::vector<SegmentOption> shapes, styles;
    for (NoteShape v : {NoteShape::Circle, NoteShape::Square, NoteShape::Star})
        shapes.push_back({loc ? loc->shape_name(v) : std::string(), choice_value(v)});
    for (NoteStyle v : {NoteStyle::Minimal, NoteStyle::Standard, NoteStyle::Ornate})
        styles.push_back({loc ? loc->style_name(v) : std::string(), choice_value(v)});
    // Both handlers write the setting first and then update the preview in place, with no render.
    // They capture `this` because they need the current _preview, which is created only further
    // down and is null until then.
    add_row(rows, "setup.note_shape", shapes, choice_value(shape), [this](const Variant& v) {
        if (SettingsStore* settings = _data.settings()) settings->set_setting(SettingKey::NoteShape, v);
        if (_preview) _preview->shape = static_cast<NoteShape>(v.as_int());
    });
    add_row(rows, "setup.note_style", styles, choice_value(style), [this](const Variant& v) {
        if (SettingsStore* settings = _data.settings()) settings->set_setting(SettingKey::NoteStyle, v);
        if (_preview) _preview->style = static_cast<NoteStyle>(v.as_int());
    });
    auto* card = split->make_child<PanelContainer>("PreviewCard");
    card->set_custom_minimum_size({_touch ? 330.0f : 300.0f, 0});
    card->add_theme_stylebox_override("panel",
                                      round_box(Color(1, 1, 1, 0.03f), 14, _accent.with_alpha(0.25f), 1));
    auto* inner = card->make_child<VBoxContainer>();
    _preview = inner->make_child<NotePreview>();
    _preview->set_custom_minimum_size({0, 190});
    _preview->set_v_size_flags(SIZE_EXPAND_FILL);
    _preview->accent = _accent;
    _preview->shape = shape;
    _preview->style = style;
    Label* cap = bound(inner, "setup.note_preview", 14, _accent);
    cap->set_horizontal_alignment(HorizontalAlignment::Center);
}

// Three rows that write their settings directly. Their handlers capture a copy of the data parts
// instead of `this`, as they touch nothing else of the wizard.
void FirstRunSetup::build_feel(VBoxContainer* content) {
    const GameDataParts& gd = _data;
    const Locale* loc = Locale::get();
    auto t = [loc](std::string_view k) { return loc ? loc->t(k) : std::string(k); };
    const Settings now = gd ? gd.settings()->values() : SettingsTable::read(SettingsTable::defaults());
    // Kept as a 64-bit integer so that its Variant has the same type as the option values, where 0
    // is the "follow" choice.
    const int64_t fps = now.fps;
    add_row(content, "setup.fps",
            {{t("settings.fps_follow"), Variant(int64_t{0})},
             {"60 FPS", Variant(int64_t{60})},
             {"120 FPS", Variant(int64_t{120})},
             {"144 FPS", Variant(int64_t{144})}},
            Variant(fps), [data = _data](const Variant& v) {
                if (SettingsStore* settings = data.settings())
                    settings->set_setting(SettingKey::Fps, Variant(v.as_int(0)));
            });
    add_row(content, "setup.assist",
            {{t("settings.assist_loose"), choice_value(Assist::Loose)},
             {t("settings.assist_standard"), choice_value(Assist::Standard)},
             {t("settings.assist_strict"), choice_value(Assist::Strict)}},
            choice_value(now.assist), [data = _data](const Variant& v) {
                if (SettingsStore* settings = data.settings()) settings->set_setting(SettingKey::Assist, v);
            });
    // The stored speed may lie between the offered ones, so the nearest is shown as selected. This
    // affects the display alone: a stored 1.0 shows as 1.10× and stays 1.0 until the player
    // changes the row.
    const double speed = closest_speed(now.note_speed);
    add_row(content, "setup.speed",
            {{"0.85×", Variant(0.85)}, {"1.10×", Variant(1.1)}, {"1.35×", Variant(1.35)}}, Variant(speed),
            [data = _data](const Variant& v) {
                if (SettingsStore* settings = data.settings())
                    settings->set_setting(SettingKey::NoteSpeed, v);
            });
}

void FirstRunSetup::build_haptic(VBoxContainer* content) {
    const GameDataParts& gd = _data;
    const Locale* loc = Locale::get();
    auto t = [loc](std::string_view k) { return loc ? loc->t(k) : std::string(k); };
    const HapticLevel level = gd ? gd.settings()->values().haptic : HapticLevel::Standard;
    add_row(content, "setup.haptic_level",
            {{t("setup.haptic_off"), choice_value(HapticLevel::Off)},
             {t("setup.haptic_light"), choice_value(HapticLevel::Light)},
             {t("setup.haptic_standard"), choice_value(HapticLevel::Standard)},
             {t("setup.haptic_strong"), choice_value(HapticLevel::Strong)}},
            choice_value(level), [data = _data](const Variant& v) {
                if (SettingsStore* settings = data.settings()) settings->set_setting(SettingKey::Haptic, v);
                // Called after the setting is written, so the level just chosen is already stored
                // when the preview starts.
                if (Haptics* h = Haptics::get()) h->preview();
            });
    auto* card = content->make_child<PanelContainer>("HapticNote");
    card->add_theme_stylebox_override("panel",
                                      round_box(_accent.with_alpha(0.08f), 12, _accent.with_alpha(0.3f), 1));
    Label* note = bound(card, "setup.haptic_note", 14, UiKit::MUTED);
    note->set_autowrap_mode(AutowrapMode::WordSmart);
}

// On the first page this does nothing. The step changes at once but the page follows later, so the
// test on _step also covers a second press before the rebuild.
void FirstRunSetup::go_back() {
    if (_closing || _step == 0) return;
    if (Haptics* h = Haptics::get()) h->tick();
    --_step;
    queue_render(true);
}

void FirstRunSetup::go_next() {
    if (_closing) return;
    if (Haptics* h = Haptics::get()) h->tick();
    // On the last page Next closes the wizard. Testing before the increment keeps _step within the
    // list even when several presses arrive before one render.
    if (_step >= static_cast<int>(_steps.size()) - 1) {
        finish();
        return;
    }
    ++_step;
    queue_render(true);
}

// Closes the wizard once. The done flag is stored before the animation starts, so it does not
// depend on the fade being completed, and listeners of `finished` find it already set.
void FirstRunSetup::finish() {
    if (_closing) return;
    _closing = true;
    if (SettingsStore* settings = _data.settings())
        settings->set_setting(SettingKey::OnboardSetupDone, Variant(true));
    // Without a panel there is nothing to scale, so the signal and the release happen at once.
    if (!_frame.panel) {
        finished.emit();
        queue_free();
        return;
    }
    // Scaling works from the pivot, so it is moved to the centre. A panel 1080 wide gets a pivot
    // at 540 and shrinks to 1015.2, losing 32.4 on each side instead of drifting to the top left.
    _frame.panel->set_pivot_offset(_frame.panel->size() * 0.5f);
    Tween* t = create_tween();
    // Fade and shrink run side by side, so the end comes after the longer one, 0.24 seconds,
    // rather than after the sum of both.
    t->set_parallel(true);
    tween_alpha(*t, this, 0.0f, 0.22);
    tween_scale(*t, _frame.panel, {0.94f, 0.94f}, 0.24).set_trans(Trans::Quad).set_ease(Ease::In);
    t->finished.connect(this, [this] {
        // Emitted before the release is queued, so listeners still deal with a live node.
        finished.emit();
        queue_free();
    });
}

// Escape is consumed without any action, so a press does not skip the setup from here; leaving it
// this way would bypass the done flag that finish() stores.
void FirstRunSetup::_input(InputEvent& e) {
    if (e.kind == InputKind::Key && e.pressed && e.keycode == Key::ESCAPE) e.handled = true;
}

}  // namespace qv
