/*
 * Runs a practice field on its own clock, in which timed notes fall onto a single line and are
 * judged against player input. Entering a step clears the old notes and spawns new ones timed from
 * the current clock; the frame loop then moves them, plays the demonstration notes, misses late
 * ones and advances the step. Keys, taps and drags all end in the shared hit path, which updates
 * combo, feedback and the advance timer. The node tree and geometry must exist before the first
 * step is entered. Once closing begins, input and frame updates are ignored while the overlay
 * fades out.
 */
#include "game/screens/guides/tutorial_run.h"
#include "game/data/lane_math.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/field/field_context.h"
#include "game/field/note_node.h"
#include "game/play/judge_rules.h"
#include "game/screens/shell/field_wiring.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/input/key.h"
#include "platform/render/node2d.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

// Positions as fractions of the line's half width, measured from its centre. At a half width of
// 560 the outermost guides stand 358.4 to either side.
constexpr float GUIDE_AT[] = {-0.64f, -0.32f, 0.0f, 0.32f, 0.64f};
constexpr int STEP_COUNT = static_cast<int>(TutorialRun::STEPS.size());

// Without a locale the key itself is shown, so the labels still carry some text.
std::string tr(std::string_view key, const VariantArray& args = {}) {
    const Locale* loc = Locale::get();
    return loc ? loc->t(key, args) : std::string(key);
}

AudioDirector* audio() {
    return AudioDirector::get();
}

}  // namespace

// The initialisers depend on the declaration order in the class: the data is moved in first, the
// run's own context is then built from the stored member, and the reference is bound last. Moving
// these members around in the header would read them before they are constructed.
TutorialRun::TutorialRun(GameDataParts data, FieldContext* field)
    : Control("TutorialRun"),
      _data(std::move(data)),
      _own_field_context(field ? nullptr : std::make_unique<FieldContext>(FieldWiring::field_env(_data))),
      _field_context(field ? *field : *_own_field_context) {}
TutorialRun::~TutorialRun() = default;

// Scales the layout to the window but limits the line to the room between the side panel and the
// right edge. At 1920x1080 the room is min(736, 616) = 616, capped to 560. At 1280x720 the origin
// is about (853, 495), the room is min(309, 403) = 309 and the fall about 373.
TutorialRun::Geometry TutorialRun::geometry_for(Vec2 window, const Geometry& previous) {
    // A window this small would give a useless layout, so the last good geometry stays in force.
    if (window.x < 320 || window.y < 180) return previous;
    Geometry g;
    g.vscale = window.y / 1080.0f;
    g.origin = {window.x * NOTE_ORIGIN.x / 1920.0f, window.y * NOTE_ORIGIN.y / 1080.0f};
    const float room =
        std::min(g.origin.x - (SIDE_POS.x + SIDE_SIZE.x + 24.0f), window.x - 24.0f - g.origin.x);
    // The lower bound of 200 wins over the margins, so in a narrow window the line may reach past
    // the room that was measured.
    g.half_width = std::clamp(room, 200.0f, LINE_HALF_W);
    // Scaling the fall with the origin's height keeps the same proportion of approach above the
    // line at every window height.
    g.fall = g.origin.y * APPROACH_DIST / NOTE_ORIGIN.y;
    return g;
}

double TutorialRun::assist() const {
    const GameDataParts& gd = _data;
    return gd ? gd.settings()->assist_delta() : 0.0;
}

// The order matters: the accent colour is used throughout the build, the geometry needs the built
// nodes, and the first step reads the geometry for the fall distance of its notes.
void TutorialRun::_ready() {
    const GameDataParts& gd = _data;
    _accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    if (const SettingsStore* settings = gd.settings()) {
        _note_look.style = settings->values().note_style;
        _note_look.shape = settings->values().note_shape;
    }
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    build();
    _geo = geometry_for(size(), _geo);
    apply_geometry();
    resized.connect(this, [this] {
        _geo = geometry_for(size(), _geo);
        apply_geometry();
    });
    if (_side) {
        // New step texts change what the panel needs; its height and scale follow once per frame.
        _side->minimum_size_changed.connect(this, [this] {
            // Several labels can change in one step, so the flag folds their signals into a single
            // deferred refit. It is cleared before the geometry is applied, which lets a size
            // change caused by the refit queue another one.
            if (_side_refit_queued) return;
            _side_refit_queued = true;
            call_deferred([this] {
                _side_refit_queued = false;
                apply_geometry();
            });
        });
    }
    if (Locale* l = Locale::get())
        l->language_changed.connect(this, [this](const std::string&) { retranslate(); });
    enter_step(INTRO);
    set_modulate(Color(1, 1, 1, 0));
    tween_alpha(*create_tween(), this, 1.0f, 0.28);
    if (_next) _next->grab_focus();
    if (_field_context.awaiting_decoded(_note_look.style)) {
        // The note pictures are on their way from the streamer (asked for as the practice was
        // chosen): its notes stay hidden and its clock still for a moment, behind the fade-in,
        // rather than the pictures being decoded here.
        _prebake_wait = PREBAKE_WAIT_S;
        if (_note_layer) _note_layer->hide();
    } else {
        // Nothing is pending here, so the pictures are prepared at once and the clock may start
        // with the first frame.
        _field_context.prebake(_note_look.style);
    }
}

// Creates the nodes and leaves their window-dependent placement to apply_geometry. The field nodes
// are made unconditionally, while the labels, panel and buttons need the UI kit.
void TutorialRun::build() {
    UiKit* kit = UiKit::get();
    auto* backdrop = make_child<ColorRect>(Color(0.012f, 0.022f, 0.055f, 0.97f), "Backdrop");
    backdrop->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    backdrop->set_mouse_filter(MouseFilter::Ignore);
    _shield = make_child<Control>("InputShield");
    _shield->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    _shield->set_mouse_filter(MouseFilter::Stop);

    _field = make_child<Control>("Field");
    _field->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    _field->set_mouse_filter(MouseFilter::Ignore);
    for (size_t i = 0; i < std::size(GUIDE_AT); ++i) {
        auto* g = _field->make_child<ColorRect>(Color(1, 1, 1, 0.028f), "Guide");
        g->set_mouse_filter(MouseFilter::Ignore);
        _guides.push_back(g);
    }
    _glow = _field->make_child<TextureRect>("LineGlow");
    if (kit) _glow->set_texture(kit->glow_line_texture(_accent));
    _glow->set_expand_mode(ExpandMode::IgnoreSize);
    _glow->set_stretch_mode(StretchMode::Scale);
    _glow->set_mouse_filter(MouseFilter::Ignore);
    _glow->set_modulate(Color(1, 1, 1, 0.35f));
    _ribbon = _field->make_child<ColorRect>(_accent.with_alpha(0.35f), "DragRibbon");
    _ribbon->set_mouse_filter(MouseFilter::Ignore);
    _ribbon->set_visible(false);
    _core = _field->make_child<ColorRect>(_accent, "LineCore");
    _core->set_mouse_filter(MouseFilter::Ignore);
    _note_layer = _field->make_child<Node2D>("Notes");
    _ring = _field->make_child<TextureRect>("TargetRing");
    if (kit) _ring->set_texture(kit->circle_texture(_accent, static_cast<int>(TARGET_RING_R), true));
    _ring->set_expand_mode(ExpandMode::IgnoreSize);
    _ring->set_stretch_mode(StretchMode::Scale);
    // The box is 128 wide around a ring of radius 62, and its pivot is the centre. update_ring
    // subtracts the same 64 to centre it on a note, so these numbers must change together.
    _ring->set_size({128, 128});
    _ring->set_pivot_offset({64, 64});
    _ring->set_mouse_filter(MouseFilter::Ignore);
    _ring->set_visible(false);
    // Without the kit the combo and feedback labels, the side panel and both buttons stay null.
    // This is why the other methods test those pointers but use the field nodes directly.
    if (!kit) return;

    auto combo = kit->label("", 40, _accent, true);
    combo->set_horizontal_alignment(HorizontalAlignment::Center);
    combo->set_vertical_alignment(VerticalAlignment::Center);
    combo->set_mouse_filter(MouseFilter::Ignore);
    _combo_label = _field->add(std::move(combo));
    _combo_label->set_modulate(Color(1, 1, 1, 0));
    auto fb = kit->label("", 54, UiKit::INK, true);
    fb->set_horizontal_alignment(HorizontalAlignment::Center);
    fb->set_vertical_alignment(VerticalAlignment::Center);
    fb->set_mouse_filter(MouseFilter::Ignore);
    _feedback = _field->add(std::move(fb));
    _feedback->set_modulate(Color(1, 1, 1, 0));

    _side = make_child<PanelContainer>("SidePanel");
    _side->set_mouse_filter(MouseFilter::Stop);
    _side->add_theme_stylebox_override("panel", kit->glass_style(_accent, 0.86f, 18));
    kit->add_liquid_glass(_side, _accent, 18.0f, 0.9f, 0);
    kit->add_panel_backing(_side, "panel_lg", 0.1f, 0);
    auto* col = _side->make_child<VBoxContainer>("Column");
    col->add_theme_constant_override("separation", 16);
    auto* head = col->make_child<HBoxContainer>("Head");
    head->add_theme_constant_override("separation", 10);
    head->add(kit->icon_rect("musical-notes", 30, _accent));
    Label* title = head->add(kit->label(tr("tut.title"), 22, UiKit::INK));
    title->set_h_size_flags(SIZE_EXPAND_FILL);
    if (const Locale* loc = Locale::get()) loc->bind_label(title, "tut.title");
    _step_label = head->add(kit->micro_label("", 13, _accent));
    _step_label->set_v_size_flags(SIZE_SHRINK_CENTER);  // on the title's middle, not the row's top
    col->add(kit->hsep(0.12f));
    _title = col->add(kit->label("", 30, UiKit::INK));
    _title->set_autowrap_mode(AutowrapMode::WordSmart);
    _title->set_custom_minimum_size({396, 0});
    _body = col->add(kit->body_label("", 18, UiKit::MUTED));
    _body->set_autowrap_mode(AutowrapMode::WordSmart);
    _body->set_custom_minimum_size({396, 0});
    auto* hint_box = col->make_child<PanelContainer>("HintBox");
    auto hs = std::make_shared<StyleBoxFlat>();
    hs->bg_color = _accent.with_alpha(0.1f);
    hs->border_color = _accent.with_alpha(0.35f);
    hs->set_border_width_all(1);
    hs->set_corner_radius_all(12);
    hs->set_content_margin_all(12);
    hint_box->add_theme_stylebox_override("panel", hs);
    _hint = hint_box->add(kit->body_label("", 16, UiKit::INK));
    _hint->set_autowrap_mode(AutowrapMode::WordSmart);
    // The hint box has a margin of 12 on both sides, so 372 + 24 matches the 396 of the title and
    // body.
    _hint->set_custom_minimum_size({372, 0});
    // The empty control takes up the spare height of the column and pushes the progress dots and
    // the button to the bottom of the panel.
    auto* spacer = col->make_child<Control>();
    spacer->set_v_size_flags(SIZE_EXPAND_FILL);
    auto* dots = col->make_child<HBoxContainer>("Dots");
    dots->add_theme_constant_override("separation", 6);
    for (int i = 0; i < STEP_COUNT; ++i) {
        auto* d = dots->make_child<ColorRect>(Color(1, 1, 1, 0.1f), "Dot");
        d->set_custom_minimum_size({0, 3});
        d->set_h_size_flags(SIZE_EXPAND_FILL);
        _dots.push_back(d);
    }
    _next = col->add(kit->button(tr("tut.next"), "primary", 56.0f));
    _next->set_accent(_accent);
    _next->set_h_size_flags(SIZE_EXPAND_FILL);
    _next->pressed.connect(this, [this] { on_next(); });

    _skip = add(kit->button(tr("tut.skip"), "ghost", 42.0f, 18));
    _skip->set_accent(_accent);
    _skip->set_anchors_preset(LayoutPreset::TopRight);
    // The offsets give a box 160 wide and 42 high, the height asked of the button, with its right
    // edge 64 from the window's.
    _skip->set_offsets(-224, 48, -64, 90);
    // A caption longer than the box widens it to the left, keeping the button off the window's edge.
    _skip->set_grow_direction_h(GrowDirection::Begin);
    if (const Locale* loc = Locale::get()) loc->bind_button(_skip, "tut.skip");
    _skip->pressed.connect(this, [this] { finish(true); });
}

// Places the nodes from the stored geometry and can be run again at any time after build. It is
// called on start, on resize and when the panel's content changes its minimum size.
void TutorialRun::apply_geometry() {
    const Geometry& g = _geo;
    const float rise = 0.839f * g.fall;
    for (size_t i = 0; i < _guides.size(); ++i) {
        const float x = g.origin.x + GUIDE_AT[i] * g.half_width;
        _guides[i]->set_position({x, g.origin.y - rise});
        _guides[i]->set_size({1, rise});
    }
    const float glow_w = 2 * g.half_width + 160;
    _glow->set_position({g.origin.x - glow_w * 0.5f, g.origin.y - 22});
    _glow->set_size({glow_w, 44});
    _core->set_position({g.origin.x - g.half_width, g.origin.y - 1});
    _core->set_size({2 * g.half_width, 2});
    // Notes live in the coordinates of this layer, with the centre of the line as zero.
    // note_screen adds the same origin back.
    _note_layer->set_position(g.origin);
    const float w = size().x;
    if (_combo_label) {
        _combo_label->set_position({0, 92 * g.vscale});
        _combo_label->set_size({w, 54 * g.vscale});
    }
    if (_feedback) {
        _feedback->set_position({0, 530 * g.vscale});
        _feedback->set_size({w, 90 * g.vscale});
    }
    if (_side) {
        const float top = SIDE_POS.y * g.vscale;
        const float need = std::max(_side->get_minimum_size().y, SIDE_SIZE.y);
        _side->set_position({SIDE_POS.x, top});
        _side->set_custom_minimum_size({SIDE_SIZE.x, need});
        _side->set_size({SIDE_SIZE.x, need});
        // The panel is shrunk as a whole when it is taller than the space below its top, keeping
        // 12 free at the bottom. In a window 720 high with the base height of 782, the top is 88
        // and the scale (720 - 88 - 12) / 782, about 0.79. Below 0.55 it stops shrinking.
        const float k = std::clamp((size().y - top - 12) / need, 0.55f, 1.0f);
        _side->set_scale({k, k});
    }
}

Vec2 TutorialRun::note_screen(const NoteNode& v) const {
    return _geo.origin + v.position();
}

// The views are freed through weak references, so one that is already gone is passed over. The
// target is an index into this list and has to be reset with it.
void TutorialRun::clear_notes() {
    for (TutorialNote& n : _notes)
        if (NoteNode* v = n.node.get()) v->queue_free();
    _notes.clear();
    _target = -1;
}

// Resets what belongs to one step and then spawns its notes. The practice clock and the miss count
// run on across steps; note times are taken from the clock at entry, so a delay of 1.6 falls due
// when the step's own elapsed time reaches 1.6.
void TutorialRun::enter_step(int index) {
    _step = std::clamp(index, 0, STEP_COUNT - 1);
    _step_elapsed = 0.0;
    _combo = 0;
    _goal_hits = 0;
    // A negative value means no advance is pending. The demonstrations set a time below, the tap,
    // drag and combo exercises get theirs from hit, and the closing step keeps -1 and waits for
    // the button.
    _auto_advance_at = -1.0;
    _drag_accum = 0.0;
    _ring->set_visible(false);
    clear_notes();
    _highlight = STEPS[static_cast<size_t>(_step)].highlight;
    if (_step == DRAG) {
        _ribbon_from = _geo.origin + Vec2(-180, 0);
        _ribbon_to = _geo.origin + Vec2(180, 0);
        _ribbon->set_position({_ribbon_from.x, _ribbon_from.y - 1.5f});
        _ribbon->set_size({_ribbon_to.x - _ribbon_from.x, 3});
        _ribbon->set_visible(true);
        _ribbon->set_modulate(Color(1, 1, 1, 0));
        tween_alpha(*create_tween(), _ribbon, 1.0f, 0.4);
    } else {
        _ribbon->set_visible(false);
    }
    set_step_texts();
    recolour_dots();
    if (_combo_label) _combo_label->set_modulate(Color(1, 1, 1, 0));
    if (_feedback) _feedback->set_modulate(Color(1, 1, 1, 0));
    _feedback_grade = -1;
    label_next();
    switch (_step) {
        case INTRO:
            spawn(NoteKind::Tap, -0.55, 1.2, true);
            spawn(NoteKind::Tap, 0.05, 2.1, true);
            spawn(NoteKind::Tap, 0.58, 3.0, true);
            _auto_advance_at = 4.4;
            break;
        case NOTES:
            spawn(NoteKind::Tap, -0.62, 0.9, true);
            spawn(NoteKind::Drag, 0.0, 1.8, true);
            spawn(NoteKind::Flick, 0.64, 2.7, true);
            spawn(NoteKind::Tap, -0.1, 3.6, true);
            _auto_advance_at = 5.0;
            break;
        case TAP:
            spawn(NoteKind::Tap, 0.15, 1.6, false);
            break;
        case DRAG:
            spawn(NoteKind::Drag, 0.0, 1.8, false);
            break;
        case COMBO:
            // The lanes cycle through -0.6, -0.05 and 0.5, and the notes fall due every 0.85 s
            // from 1.1 to 5.35.
            for (int i = 0; i < 6; ++i) spawn(NoteKind::Tap, -0.6 + 0.55 * (i % 3), 1.1 + 0.85 * i, false);
            break;
        default:
            break;
    }
    pick_target();
}

// The delay counts in seconds from now on the practice clock. The note layer owns the view, and
// the list keeps a weak reference beside its own copy of time, kind and lane, which the judging
// reads.
void TutorialRun::spawn(NoteKind type, double lane, double delay, bool autoplay) {
    auto view = std::make_unique<NoteNode>(_field_context);
    view->set_look(&_note_look);
    ChartNote rec;
    rec.kind = type;
    rec.lane = lane;
    rec.t = _clock + delay;
    rec.line_y = 0.0;
    rec.dur = 0.8;
    view->configure(rec, APPROACH_TIME, _geo.fall);
    NoteNode* v = _note_layer->add(std::move(view));
    _notes.push_back({WeakRef<NoteNode>(v), rec.t, type, lane, false, autoplay});
}

// Keeps the current target while it is still open, so the ring does not jump between notes;
// otherwise it takes the open note with the earliest time. Demonstration notes are passed over,
// which leaves the ring hidden during those steps.
void TutorialRun::pick_target() {
    if (_target >= 0 && _target < static_cast<int>(_notes.size()) &&
        !_notes[static_cast<size_t>(_target)].done && !_notes[static_cast<size_t>(_target)].autoplay)
        return;
    _target = -1;
    double best = 0.0;
    for (size_t i = 0; i < _notes.size(); ++i) {
        const TutorialNote& n = _notes[i];
        if (n.done || n.autoplay) continue;
        if (_target < 0 || n.t < best) {
            _target = static_cast<int>(i);
            best = n.t;
        }
    }
}

void TutorialRun::update_ring() {
    pick_target();
    NoteNode* v = _target >= 0 ? _notes[static_cast<size_t>(_target)].node.get() : nullptr;
    if (_closing || !v || !v->is_visible()) {
        _ring->set_visible(false);
        return;
    }
    // One sine drives both alpha and size: alpha swings between 0.22 and 0.78, scale between 0.89
    // and 1.01, with a period of about 1.5 s.
    const float b = static_cast<float>(std::sin(4.2 * _step_elapsed));
    _ring->set_visible(true);
    _ring->set_position(note_screen(*v) - Vec2(64, 64));
    _ring->set_modulate(Color(1, 1, 1, 0.5f + 0.28f * b));
    const float s = 0.95f + 0.06f * b;
    _ring->set_scale({s, s});
}

// Advances the clock first, then judges, removes finished notes, tests the resting pointer, moves
// the ring and lastly changes the step. The step change comes at the end because it empties the
// note list the earlier stages walk through.
void TutorialRun::_process(double delta) {
    if (_closing || _frozen) return;
    if (_prebake_wait >= 0.0) {
        _prebake_wait -= delta;
        // The hold ends as soon as the pictures are ready or the time has run out, whichever comes
        // first. The clock does not move while it lasts, so no note comes due unseen.
        if (_prebake_wait > 0.0 && _field_context.awaiting_decoded(_note_look.style)) return;
        // Those still late are decoded by the prebake.
        _prebake_wait = -1.0;
        _field_context.prebake(_note_look.style);
        if (_note_layer) _note_layer->show();
    }
    // The first frame after regaining focus may carry the whole pause in its delta. Dropping it
    // keeps the notes from leaping past their times.
    if (_skip_frame) {
        _skip_frame = false;
        return;
    }
    _clock += delta;
    _step_elapsed += delta;
    if (_highlight)
        _glow->set_modulate(Color(1, 1, 1, 0.32f + 0.2f * static_cast<float>(std::sin(4.2 * _step_elapsed))));
    const double assist_d = assist();
    // Over a copy: hits and misses append respawns to the list.
    const size_t count = _notes.size();
    // The count is taken before the loop, so a respawn appended by miss is first visited in the
    // next frame.
    for (size_t i = 0; i < count && i < _notes.size(); ++i) {
        NoteNode* v = _notes[i].node.get();
        if (!v) continue;
        v->update_visual(_clock, 0.0, delta);
        TutorialNote& n = _notes[i];
        // A demonstration note is struck in the first frame at or after its time and always as
        // perfect, without counting towards the player's goal.
        if (!n.done && n.autoplay && _clock >= n.t) {
            hit(i, JudgeRules::PERFECT, false);
        } else if (!n.done && !n.autoplay && _clock > n.t + JudgeRules::good_window(n.type, assist_d) + 0.1) {
            miss(i);
        }
    }
    // Drop views that are gone or have faded out.
    for (size_t i = _notes.size(); i-- > 0;) {
        NoteNode* v = _notes[i].node.get();
        if (v && !(_notes[i].done && v->expired())) continue;
        if (v) v->queue_free();
        _notes.erase(_notes.begin() + static_cast<std::ptrdiff_t>(i));
        if (_target == static_cast<int>(i))
            _target = -1;
        else if (_target > static_cast<int>(i))
            --_target;
    }
    if (_step == DRAG) cover_test();
    update_ring();
    if (_auto_advance_at >= 0.0 && _step_elapsed >= _auto_advance_at && _step < STEP_COUNT - 1) {
        _auto_advance_at = -1.0;
        enter_step(_step + 1);
    }
}

void TutorialRun::keyboard_tap() {
    // The far-off point marks a key press. pointer_tap recognises it by x below -1e8 and then
    // skips the height limit and the sideways reach, leaving timing alone to decide.
    pointer_tap({-1e9f, -1e9f});
}

// Chooses the open note nearest in time among those within their window and, for a pointer, within
// 270 sideways. With notes at 1.10 and 1.95 and the clock at 1.20 the distances are 0.10 and 0.75,
// so the first is preferred. Drag notes are left to the motion and cover paths, and a tap that
// matches nothing costs nothing.
void TutorialRun::pointer_tap(Vec2 p) {
    if (_closing) return;
    const bool keyboard = p.x < -1e8f;
    if (!keyboard && p.y < TAP_TOP_LIMIT) return;
    const double assist_d = assist();
    int best = -1;
    double best_d = 0.0;
    for (size_t i = 0; i < _notes.size(); ++i) {
        const TutorialNote& n = _notes[i];
        NoteNode* v = n.node.get();
        if (n.done || n.type == NoteKind::Drag || !v) continue;
        const double d = std::abs(_clock - n.t);
        if (d > JudgeRules::good_window(n.type, assist_d)) continue;
        if (!keyboard && std::abs(p.x - note_screen(*v).x) > TAP_REACH_X) continue;
        if (best < 0 || d < best_d) {
            best = static_cast<int>(i);
            best_d = d;
        }
    }
    if (best < 0) return;
    const TutorialNote& n = _notes[static_cast<size_t>(best)];
    const int grade = JudgeRules::grade_time(best_d, n.type, assist_d);
    if (grade < 0) return;
    hit(static_cast<size_t>(best), grade, true);
}

// Adds up sideways travel in either direction, so moves of +20, -20 and +10 make 50 and pass the
// threshold of 46. The pointer position is stored even when the travel is too short, because
// cover_test reads it.
void TutorialRun::drag_motion(float dx, Vec2 p) {
    if (_closing || _step != DRAG) return;
    _pointer_pos = p;
    _pointer_seen = true;
    _drag_accum += std::abs(dx);
    if (_drag_accum < DRAG_TRAVEL) return;
    const double assist_d = assist();
    for (size_t i = 0; i < _notes.size(); ++i) {
        const TutorialNote& n = _notes[i];
        if (n.done || n.type != NoteKind::Drag || !n.node.valid()) continue;
        const double d = std::abs(_clock - n.t);
        if (d > JudgeRules::good_window(NoteKind::Drag, assist_d)) continue;
        const int grade = JudgeRules::grade_time(d, NoteKind::Drag, assist_d);
        if (grade < 0) continue;
        // Travel is spent by a hit and otherwise kept, so movement made before the note enters its
        // window still counts.
        _drag_accum = 0.0;
        hit(i, grade, true);
        return;
    }
}

// Lets a pointer that rests near a drag note catch it without further travel. It runs once per
// frame during the drag step, since the note moves towards the pointer even when no input arrives.
void TutorialRun::cover_test() {
    if (!_pointer_seen) return;
    const double assist_d = assist();
    for (size_t i = 0; i < _notes.size(); ++i) {
        const TutorialNote& n = _notes[i];
        NoteNode* v = n.node.get();
        if (n.done || n.type != NoteKind::Drag || !v) continue;
        const double d = std::abs(_clock - n.t);
        if (d > JudgeRules::good_window(NoteKind::Drag, assist_d)) continue;
        if ((note_screen(*v) - _pointer_pos).length() > DRAG_COVER_RADIUS) continue;
        const int grade = JudgeRules::grade_time(d, NoteKind::Drag, assist_d);
        _drag_accum = 0.0;
        // Being inside the window is enough here: a negative grade is raised to 0, whereas
        // drag_motion passes such a note over.
        hit(i, std::max(grade, 0), true);
        return;
    }
}

// Shared end of the tap, drag, cover and demonstration paths. The done flag is set before anything
// else happens, so a note scores once even if two paths reach it.
void TutorialRun::hit(size_t i, int grade, bool player) {
    if (i >= _notes.size()) return;
    TutorialNote& n = _notes[i];
    NoteNode* v = n.node.get();
    if (n.done || !v) return;
    n.done = true;
    v->finish_hit(JudgeRules::grade_color(grade, _accent));
    ++_combo;
    if (AudioDirector* a = audio()) {
        a->play_hit(grade, n.type, n.lane, _clock);
        a->play_combo(_combo);
    }
    show_feedback(grade);
    show_combo();
    if (player) {
        ++_goal_hits;
        // The pause leaves the feedback readable before the step changes. The time is measured on
        // the step's own elapsed time, which enter_step resets.
        if (_step == TAP || _step == DRAG) _auto_advance_at = _step_elapsed + 1.1;
        // The advance is set once, so later hits do not postpone it. If the fourth note is hit on
        // time at 3.65, the step ends at 4.85, even when the fifth is struck at 4.5.
        if (_step == COMBO && _combo >= 4 && _auto_advance_at < 0.0) _auto_advance_at = _step_elapsed + 1.2;
    }
    if ((_step == TAP || _step == DRAG) && _ribbon) _ribbon->set_modulate(Color(1, 1, 1, 0.25f));
}

// Ends the combo and, in the exercises, supplies a replacement so that the step can still be
// completed. Demonstration notes do not come here, as the frame loop plays them itself.
void TutorialRun::miss(size_t i) {
    if (i >= _notes.size()) return;
    TutorialNote& n = _notes[i];
    NoteNode* v = n.node.get();
    if (n.done || !v) return;
    n.done = true;
    ++_misses;
    v->finish_miss();
    if (AudioDirector* a = audio()) {
        a->play_miss();
        a->play_combo_break();
    }
    _combo = 0;
    show_feedback(JudgeRules::MISS);
    if (_combo_label) _combo_label->set_modulate(Color(1, 1, 1, 0));
    // These are copied because spawn appends to the list, which may move its storage and leave the
    // reference to the note dangling.
    const NoteKind type = n.type;
    const double lane = n.lane;
    if (_step == TAP || _step == DRAG) {
        spawn(type, lane, 0.85, false);
    } else if (_step == COMBO) {
        // Varies the lane of the replacement among the three used by the step. With one goal hit
        // and five notes listed, 6 % 3 = 0 gives lane -0.6. The missed note is still in the list
        // at this point and is counted.
        const int k = (_goal_hits + static_cast<int>(_notes.size())) % 3;
        spawn(NoteKind::Tap, -0.6 + 0.55 * k, 0.9, false);
    }
}

void TutorialRun::show_feedback(int grade) {
    // Remembered even without a label, because retranslate needs the grade to rename the text in a
    // new language.
    _feedback_grade = grade;
    if (!_feedback) return;
    const Locale* loc = Locale::get();
    _feedback->set_text(loc ? loc->judge_name(grade) : std::to_string(grade));
    _feedback->add_theme_color_override("font_color", JudgeRules::grade_color(grade, _accent));
    // An older fade still running would pull the new text's alpha down, so it is stopped first.
    // The new one starts fading after 0.32 s and is done at 0.74 s.
    if (Tween* old = _feedback_tween.get()) old->kill();
    _feedback->set_modulate(Color(1, 1, 1, 1));
    _feedback->set_pivot_offset(_feedback->size() * 0.5f);
    _feedback->set_scale({1.16f, 1.16f});
    Tween* t = create_tween();
    t->set_parallel(true);
    tween_scale(*t, _feedback, {1.0f, 1.0f}, 0.24).set_trans(Trans::Back).set_ease(Ease::Out);
    tween_alpha(*t, _feedback, 0.0f, 0.42).set_delay(0.32);
    _feedback_tween = WeakRef<Tween>(t);
}

void TutorialRun::show_combo() {
    if (!_combo_label) return;
    // A single hit is not shown as a combo; the counter appears from two on.
    if (_combo < 2) {
        _combo_label->set_modulate(Color(1, 1, 1, 0));
        return;
    }
    _combo_label->set_text(tr("tut.combo_format", {Variant(static_cast<int64_t>(_combo))}));
    _combo_label->set_modulate(Color(1, 1, 1, 1));
    _combo_label->set_pivot_offset(_combo_label->size() * 0.5f);
    _combo_label->set_scale({1.1f, 1.1f});
    tween_scale(*create_tween(), _combo_label, {1.0f, 1.0f}, 0.22).set_trans(Trans::Back).set_ease(Ease::Out);
}

void TutorialRun::set_step_texts() {
    // The title, body, hint and step labels are created together, so testing one of them covers
    // all four.
    if (!_title) return;
    const Step& s = STEPS[static_cast<size_t>(_step)];
    _title->set_text(tr(s.title));
    _body->set_text(tr(s.body));
    _hint->set_text(tr(s.hint));
    _step_label->set_text(
        tr("tut.step", {Variant(static_cast<int64_t>(_step + 1)), Variant(int64_t{STEP_COUNT})}));
}

// Binds the caption to a key that depends on the step, so it has to run after each step change as
// well as after a change of language.
void TutorialRun::label_next() {
    if (!_next) return;
    const char* key = _step == STEP_COUNT - 1 ? "tut.finish" : "tut.next";
    if (const Locale* loc = Locale::get())
        loc->bind_button(_next, key);
    else
        _next->set_text(key);
}

void TutorialRun::recolour_dots() {
    for (size_t i = 0; i < _dots.size(); ++i) {
        const int k = static_cast<int>(i);
        // The list holds plain controls, but build fills it with colour rectangles alone, which
        // makes this cast valid.
        auto* d = static_cast<ColorRect*>(_dots[i]);
        d->set_color(k < _step ? _accent.with_alpha(0.55f) : (k == _step ? _accent : Color(1, 1, 1, 0.1f)));
    }
}

void TutorialRun::on_next() {
    if (_closing) return;
    if (_step == STEP_COUNT - 1) {
        finish(false);
        return;
    }
    if (AudioDirector* a = audio()) a->play_ui();
    enter_step(_step + 1);
}

void TutorialRun::close_modal() {
    finish(true);
}

// Skipping also marks the tutorial as complete; the flag just tells listeners which way it ended.
// The closing flag makes a second call harmless, for instance Escape pressed during the fade.
void TutorialRun::finish(bool skipped) {
    if (_closing) return;
    _closing = true;
    _ring->set_visible(false);
    if (TutorialService* ts = TutorialService::get()) ts->complete();
    clear_notes();
    if (_next) _next->set_disabled(true);
    if (_skip) _skip->set_disabled(true);
    Tween* t = create_tween();
    tween_alpha(*t, this, 0.0f, 0.22);
    t->finished.connect(this, [this, skipped] {
        // Listeners are told after the 0.22 s fade and before the node is queued for deletion.
        finished.emit(skipped);
        queue_free();
    });
}

// Bound captions are renewed through the tree first. Texts that depend on the step, the combo or
// the last grade are then set again from the stored state.
void TutorialRun::retranslate() {
    if (const Locale* loc = Locale::get()) loc->retranslate_tree(this);
    set_step_texts();
    label_next();
    if (_combo >= 2 && _combo_label)
        _combo_label->set_text(tr("tut.combo_format", {Variant(static_cast<int64_t>(_combo))}));
    if (_feedback && _feedback_grade >= 0)
        if (const Locale* loc = Locale::get()) _feedback->set_text(loc->judge_name(_feedback_grade));
}

// The first finger to touch owns the stream until it lifts, and other fingers are ignored
// meanwhile. After that a press or a drag from another finger can take it over.
void TutorialRun::on_shield_input(const InputEvent& e) {
    if (_closing) return;
    switch (e.kind) {
        case InputKind::ScreenTouch:
            if (e.pressed) {
                if (_touch_stream < 0) _touch_stream = e.index;
                if (e.index == _touch_stream) pointer_tap(e.position);
            } else if (e.index == _touch_stream) {
                _touch_stream = -1;
                _pointer_seen = false;  // a lifted finger no longer covers anything
            }
            break;
        case InputKind::ScreenDrag:
            if (_touch_stream < 0) _touch_stream = e.index;
            if (e.index == _touch_stream) drag_motion(e.relative.x, e.position);
            break;
        case InputKind::MouseButton:
            // While a finger is down, mouse events are the same touch seen twice.
            if (_touch_stream < 0 && e.pressed && e.button == MouseButton::Left) pointer_tap(e.position);
            break;
        case InputKind::MouseMotion:
            if (_touch_stream < 0) drag_motion(e.relative.x, e.position);
            break;
        default:
            break;
    }
}

bool TutorialRun::over_controls(Vec2 p) const {
    for (const Control* c : {static_cast<const Control*>(_side), static_cast<const Control*>(_skip)}) {
        if (!c || !c->is_visible_in_tree()) continue;
        // The point is brought into the control's own coordinates, because the side panel may be
        // scaled down and its plain size would then cover too much.
        if (c->has_point(c->get_global_transform_in_design().affine_inverse().xform(p))) return true;
    }
    return false;
}

void TutorialRun::_input(InputEvent& e) {
    if (_closing) return;
    // Pointers are read here, before the controls turn touches into mouse input: each finger keeps
    // its own stream, so a touch and its mouse twin never count the same travel twice.
    if (e.is_pointer()) {
        if (!over_controls(e.position)) on_shield_input(e);
        return;
    }
    if (e.kind != InputKind::Key || !e.pressed || e.echo) return;
    if (e.keycode == Key::ESCAPE) {
        e.handled = true;
        finish(true);
        return;
    }
    // The physical position is tried first and the key's meaning second. The column found is not
    // used further: any lane key counts as the same tap.
    int index = key_column(e.physical_keycode);
    if (index < 0) index = key_column(e.keycode);
    if (index < 0) return;
    e.handled = true;
    keyboard_tap();
}

// Losing focus stops the frame loop and with it the clock, so no note is missed while the window
// is in the background.
void TutorialRun::_notification(int what) {
    if (what == NOTIFICATION_APPLICATION_FOCUS_OUT) {
        _frozen = true;
    } else if (what == NOTIFICATION_APPLICATION_FOCUS_IN && _frozen) {
        _frozen = false;
        _skip_frame = true;
    }
}

}  // namespace qv
