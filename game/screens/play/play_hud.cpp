/*
 * Builds the play HUD once, then updates it from the time, the score feed and the events handed
 * in. update_hud() and update_intro() are the per-frame half: they compare each new text with the
 * last one shown and touch a label when it differs. popup() and show_hint() start short
 * animations; the pop-up runs on a clock that update_hud() advances, the hint on a tween.
 * Positions come from the stored setup, where `side` and the pads keep widgets off the screen
 * edges, and layout_bottom_ui() works out `_band_top`, which layout_judge_text() reads to stay
 * clear of the bottom band.
 */
#include "game/screens/play/play_hud.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "game/data/result_format.h"
#include "game/field/key_rail.h"
#include "game/field/tilt_gauge.h"
#include "game/services/game_data.h"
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

namespace qv {

namespace {

Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// Anchors are fractions of the parent and offsets are pixels from them. With anchors 1, 0, 1, 0
// and offsets -188 and -130 for left and right, a control is 58 wide and ends 130 short of the
// right edge.
void place(Control* c, float al, float at, float ar, float ab, float l, float t, float r, float b) {
    c->set_anchor(SIDE_LEFT, al);
    c->set_anchor(SIDE_TOP, at);
    c->set_anchor(SIDE_RIGHT, ar);
    c->set_anchor(SIDE_BOTTOM, ab);
    c->set_offsets(l, t, r, b);
}

void outline(Label* l, Color color, int size) {
    l->add_theme_color_override("font_outline_color", color);
    l->add_theme_constant_override("outline_size", size);
}

// Falls back to the key itself, so without a Locale a label shows its key instead of nothing.
std::string tr(std::string_view key) {
    const Locale* loc = Locale::get();
    return loc ? loc->t(key) : std::string(key);
}

}  // namespace

// Keeps a pointer to `ui`, which must therefore outlive the HUD.
PlayHud::PlayHud(Setup setup, const FieldUi& ui) : Control("PlayHud"), _setup(std::move(setup)), _ui(&ui) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_mouse_filter(MouseFilter::Ignore);
    set_z_index(DRAW_ORDER);
}

// Turns the display's insets into padding in the HUD's own units. The insets are taken as
// fractions of the window, because window and HUD may differ in size, and both sides of an axis
// are added into one pad. For a window 2400 wide with 100 lost at each side and a HUD 1920 wide,
// the ratio is 200/2400 and x becomes 160 + 18 = 178, provided the cap is not reached.
SafePad PlayHud::safe_pad(bool touch, const Rect2& window, const Rect2& safe, Vec2 size) {
    SafePad p;
    if (!touch) return p;
    if (window.size.x <= 0.0f || window.size.y <= 0.0f) return p;
    const float il = std::max(window.position.x, safe.position.x);
    const float it = std::max(window.position.y, safe.position.y);
    const float ir = std::min(window.position.x + window.size.x, safe.position.x + safe.size.x);
    const float ib = std::min(window.position.y + window.size.y, safe.position.y + safe.size.y);
    // Rectangles that do not overlap say nothing useful about insets, so the default pad stands.
    if (ir <= il || ib <= it) return p;
    const double left = std::max(safe.position.x - window.position.x, 0.0f) / window.size.x;
    const double right =
        std::max(window.position.x + window.size.x - (safe.position.x + safe.size.x), 0.0f) / window.size.x;
    const double top = std::max(safe.position.y - window.position.y, 0.0f) / window.size.y;
    const double bottom =
        std::max(window.position.y + window.size.y - (safe.position.y + safe.size.y), 0.0f) / window.size.y;
    p.x = static_cast<float>(std::min(left + right, SAFE_PAD_MAX_RATIO) * size.x + 18.0);
    p.y = static_cast<float>(std::min(top + bottom, SAFE_PAD_MAX_RATIO_Y) * size.y + 12.0);
    // The bottom inset is capped at 6% of the height: at 1080 the pad is at most 64.8 + 8 = 72.8.
    p.bottom = static_cast<float>(std::min(bottom, 0.06) * size.y + 8.0);
    return p;
}

// The negated test also turns NaN into an empty text. 0.0234 gives "+23 ms", -0.012 gives "-12
// ms", and anything under one millisecond gives nothing.
std::string PlayHud::timing_text(double delta) {
    if (!(std::abs(delta) >= 0.001)) return {};
    return format_text("%+d ms", static_cast<int64_t>(std::round(delta * 1000.0)));
}

// Times before the start count as zero, and a value that is not finite is replaced before the
// cast, which would be undefined for it. 75.9 of 91.6 reads "01:15 / 01:31".
std::string PlayHud::time_text(double now, double duration) {
    const int64_t e = std::isfinite(now) ? static_cast<int64_t>(std::max(now, 0.0)) : 0;
    const int64_t d = std::isfinite(duration) ? static_cast<int64_t>(std::max(duration, 0.0)) : 0;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld / %02lld:%02lld", static_cast<long long>(e / 60),
                  static_cast<long long>(e % 60), static_cast<long long>(d / 60),
                  static_cast<long long>(d % 60));
    return buf;
}

// With the first note at 5.0, a time of 2.5 gives "3", 4.2 gives "1", and 5.0 up to 5.75 gives
// "GO". Outside that span the text is empty, which update_intro() takes as the cue to hide the
// label.
std::string PlayHud::countdown_text(double now, double first) {
    if (now >= first - 3.0 && now < first) {
        const int n = std::max(1, static_cast<int>(std::ceil(first - now)));
        return std::to_string(n);
    }
    if (now >= first && now < first + 0.75) return "GO";
    return {};
}

// Cubic ease-out from 1.24 to 1.0 in 0.13 s. At 0.065, k is 0.5 and the scale is 1.24 - 0.24 *
// 0.875 = 1.03, so most of the shrink happens early.
double PlayHud::judge_scale(double t) {
    if (t < 0.13) {
        const double k = 1.0 - t / 0.13;
        return 1.24 - 0.24 * (1.0 - k * k * k);
    }
    return 1.0;
}

// Full until 0.39 s, then a straight fade that reaches zero at 0.64; at 0.515 it is 0.5.
double PlayHud::judge_alpha(double t) {
    if (t < 0.39) return 1.0;
    if (t < 0.64) return 1.0 - (t - 0.39) / 0.25;
    return 0.0;
}

void PlayHud::_enter_tree() {
    Control::_enter_tree();
    // The widgets survive leaving the tree, so a second entry must not build them again.
    if (_built) return;
    _built = true;
    build();
}

std::string PlayHud::speed_text() const {
    const Locale* loc = Locale::get();
    return loc ? loc->t("game.speed", _setup.note_speed) : format_text("%.2f", _setup.note_speed);
}

// Without a UiKit nothing is built and the widget pointers stay null; the public methods test for
// that. Children added later draw over earlier ones, which puts the intro and the countdown on
// top.
void PlayHud::build() {
    UiKit* kit = UiKit::get();
    if (!kit) return;
    const GameDataParts& gd = _setup.data;
    const Color a = _setup.accent;
    // `side` is the margin at both edges: used as it is on the left and negated on the right.
    const float px = _setup.pad.x, py = _setup.pad.y, side = 70.0f + px;

    auto bar = std::make_unique<ColorRect>();
    bar->set_color(a);
    bar->set_mouse_filter(MouseFilter::Ignore);
    place(bar.get(), 0, 0, 0, 0, side, 42 + py, side + 3, 104 + py);
    _hud_accent_bar = add(std::move(bar));

    auto header = std::make_unique<VBoxContainer>();
    header->add_theme_constant_override("separation", 0);
    header->set_mouse_filter(MouseFilter::Ignore);
    header->set_position({90 + px, 38 + py});
    _hud_chapter =
        header->add(kit->label(gd ? gd.catalogue()->sector_label() : "", 12, with_alpha(a, 0.8f), true));
    header->add(kit->display_label(gd ? gd.catalogue()->song_title() : "", 32, UiKit::INK));
    auto* row = header->make_child<HBoxContainer>();
    row->add_theme_constant_override("separation", 10);
    _hud_info_label = row->add(kit->label("", 14, UiKit::MUTED, true));
    _hud_subtitle_label = row->add(kit->label("", 14, UiKit::DIM));
    _header = add(std::move(header));

    // The track stretches with the screen through its anchors. The glow and the fill start one
    // pixel wide and get their real width in update_hud().
    auto track = std::make_unique<ColorRect>();
    track->set_color(Color(1, 1, 1, 0.08f));
    place(track.get(), 0, 0, 1, 0, side, 128 + py, -side, 131 + py);
    _progress_track = add(std::move(track));
    auto glow = std::make_unique<ColorRect>();
    glow->set_color(with_alpha(a, 0.16f));
    place(glow.get(), 0, 0, 0, 0, side, 125 + py, side + 1, 134 + py);
    _progress_glow = add(std::move(glow));
    auto fill = std::make_unique<ColorRect>();
    fill->set_color(a);
    place(fill.get(), 0, 0, 0, 0, side, 127 + py, side + 1, 132 + py);
    _progress_fill = add(std::move(fill));
    for (ColorRect* r : {_progress_track, _progress_glow, _progress_fill})
        r->set_mouse_filter(MouseFilter::Ignore);

    // Anchored to the right edge and right-aligned, so longer text grows to the left and the
    // margin holds.
    auto right_label = [&](std::unique_ptr<Label> l, float left, float top, float bottom) {
        l->set_horizontal_alignment(HorizontalAlignment::Right);
        l->set_mouse_filter(MouseFilter::Ignore);
        place(l.get(), 1, 0, 1, 0, left, top + py, -side, bottom + py);
        return add(std::move(l));
    };
    _score_caption = right_label(kit->label("SCORE", 11, with_alpha(a, 0.7f), true), -670, 148, 168);
    _score_label = right_label(kit->display_label("0000000", 58, UiKit::INK), -770, 164, 238);
    _acc_label = right_label(kit->display_label("100.00%", 24, with_alpha(a, 0.9f)), -670, 240, 274);
    _time_label = right_label(kit->display_label("00:00 / 00:00", 13, UiKit::MUTED), -670, 276, 298);

    auto pause = kit->button("", "icon", 54);
    place(pause.get(), 1, 0, 1, 0, -118 - side, 44 + py, -60 - side, 102 + py);
    pause->set_accent(a);
    kit->bind_tip(pause.get(), tr("game.pause_tip"), "game.pause_tip");
    pause->pressed.connect(this, [this] { pause_requested.emit(); });
    _pause_button = add(std::move(pause));
    // The pause sign is two bars, each 5 by 22, centred 6 pixels either side of the middle. They
    // ignore the mouse so that presses reach the button.
    for (float dx : {-6.0f, 6.0f}) {
        auto glyph = std::make_unique<ColorRect>();
        glyph->set_color(UiKit::INK);
        glyph->set_mouse_filter(MouseFilter::Ignore);
        place(glyph.get(), 0.5f, 0.5f, 0.5f, 0.5f, dx - 2.5f, -11, dx + 2.5f, 11);
        _pause_button->add(std::move(glyph));
    }

    auto combo = std::make_unique<VBoxContainer>();
    combo->add_theme_constant_override("separation", -12);
    combo->set_mouse_filter(MouseFilter::Ignore);
    combo->set_position({72 + px, 186 + py});
    _combo_label = combo->add(kit->display_label("0", 66, UiKit::INK));
    outline(_combo_label, with_alpha(a, 0.18f), 14);
    _combo_caption = combo->add(kit->label("COMBO", 12, with_alpha(a, 0.75f), true));
    // Stays hidden until update_hud() sees a combo of at least 2.
    combo->hide();
    _combo_block = add(std::move(combo));

    const Locale* loc = Locale::get();
    auto judge = kit->display_label(loc ? loc->judge_name(0) : "", 32, a);
    outline(judge.get(), Color(0, 0, 0, 0.55f), 6);
    judge->set_horizontal_alignment(HorizontalAlignment::Left);
    judge->set_vertical_alignment(VerticalAlignment::Center);
    // The pivot sits on the left edge at half of the 44-pixel height that layout_judge_text()
    // gives, so the pop grows to the right and keeps its line.
    judge->set_pivot_offset({0, 22});
    judge->set_mouse_filter(MouseFilter::Ignore);
    // Invisible through alpha and not through hide(): popup() brings the label back by setting its
    // modulate alone.
    judge->set_modulate(Color(1, 1, 1, 0));
    _judge_label = add(std::move(judge));
    auto sub = kit->label("", 12, UiKit::MUTED, true);
    sub->set_horizontal_alignment(HorizontalAlignment::Left);
    sub->set_mouse_filter(MouseFilter::Ignore);
    sub->set_modulate(Color(1, 1, 1, 0));
    _judge_sub = add(std::move(sub));

    auto badge = kit->label("", 12, with_alpha(UiKit::GOLD, 0.9f), true);
    outline(badge.get(), Color(0.01f, 0.02f, 0.05f, 0.95f), 5);
    badge->set_horizontal_alignment(HorizontalAlignment::Center);
    badge->set_mouse_filter(MouseFilter::Ignore);
    place(badge.get(), 0.5f, 0, 0.5f, 0, -200, 148 + py, 200, 170 + py);
    if (loc) loc->bind_label(badge.get(), "game.autoplay_badge");
    badge->set_visible(_setup.show_badge);
    _autoplay_label = add(std::move(badge));

    build_hint_panel();
    build_tilt_gauge();
    build_key_rail();
    build_intro();
    build_countdown();
    // Fills the labels created empty above. It must come after build_intro(), because it also
    // writes the intro's labels and tests just `_hud_info_label` before doing so.
    refresh_dynamic_labels(_setup.note_speed);
    layout_judge_text();
    layout_bottom_ui();
}

void PlayHud::build_hint_panel() {
    UiKit* kit = UiKit::get();
    auto panel = std::make_unique<PanelContainer>();
    auto style = kit->glass_style(_setup.accent, 0.62f, 10);
    style->set_content_margin(SIDE_LEFT, 22);
    style->set_content_margin(SIDE_RIGHT, 22);
    style->set_content_margin(SIDE_TOP, 10);
    style->set_content_margin(SIDE_BOTTOM, 10);
    panel->add_theme_stylebox_override("panel", style);
    panel->set_mouse_filter(MouseFilter::Ignore);
    auto* row = panel->make_child<HBoxContainer>();
    row->set_alignment(BoxAlignment::Center);
    row->add_theme_constant_override("separation", 10);
    row->set_mouse_filter(MouseFilter::Ignore);
    _hint_dot = row->add(kit->label("◆", 12, _setup.accent));
    _hint_label = row->add(kit->label("", 16, UiKit::INK));
    panel->hide();
    _hint_panel = add(std::move(panel));
    kit->add_liquid_glass(_hint_panel, _setup.accent, 10.0f, 0.7f);
}

void PlayHud::build_tilt_gauge() {
    auto gauge = std::make_unique<TiltGauge>(*_ui);
    gauge->accent = _setup.accent;
    // The gauge is made even when it is not wanted, just hidden, so layout and accent changes
    // treat both cases alike.
    if (_setup.hide_tilt) gauge->hide();
    _tilt = add(std::move(gauge));
}

void PlayHud::build_key_rail() {
    // Touch play has no key rail; `_key_rail` stays null and each later use checks it.
    if (_setup.touch) return;
    auto rail = std::make_unique<KeyRail>(*_ui);
    rail->set_accent(_setup.accent);
    _key_rail = add(std::move(rail));
}

void PlayHud::build_intro() {
    UiKit* kit = UiKit::get();
    const GameDataParts& gd = _setup.data;
    const Color a = _setup.accent;
    auto intro = std::make_unique<CenterContainer>();
    intro->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    intro->set_mouse_filter(MouseFilter::Ignore);
    auto* col = intro->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 4);
    col->set_mouse_filter(MouseFilter::Ignore);
    auto centred = [](Label* l) {
        l->set_horizontal_alignment(HorizontalAlignment::Center);
        return l;
    };
    centred(col->add(kit->label(gd ? gd.catalogue()->sector_label() : "", 14, with_alpha(a, 0.9f), true)));
    Label* title =
        centred(col->add(kit->gradient_label(gd ? gd.catalogue()->song_title() : "", 88, a, UiKit::MAGENTA)));
    title->add_theme_color_override("font_shadow_color", with_alpha(a, 0.16f));
    title->add_theme_constant_override("shadow_outline_size", 26);
    _intro_subtitle_label = centred(col->add(kit->label("", 18, UiKit::MUTED)));
    col->add(kit->vspace(6));
    _intro_info_label = centred(col->add(kit->label("", 13, with_alpha(a, 0.7f), true)));
    col->add(kit->vspace(10));
    _intro_tip_label = centred(col->add(kit->label("", 14, with_alpha(UiKit::INK, 0.72f))));
    _intro = add(std::move(intro));
}

void PlayHud::build_countdown() {
    UiKit* kit = UiKit::get();
    auto cd = kit->display_label("", 170, UiKit::INK);
    cd->set_horizontal_alignment(HorizontalAlignment::Center);
    cd->set_vertical_alignment(VerticalAlignment::Center);
    outline(cd.get(), with_alpha(_setup.accent, 0.22f), 26);
    // Half of the 460 by 290 box placed below, so the number shrinks towards its own centre.
    cd->set_pivot_offset({230, 145});
    cd->set_mouse_filter(MouseFilter::Ignore);
    place(cd.get(), 0.5f, 0.5f, 0.5f, 0.5f, -230, -250, 230, 40);
    cd->set_modulate(Color(1, 1, 1, 0));
    cd->hide();
    _countdown = add(std::move(cd));
}

// These lines join several values, so they cannot be bound to one key; a new speed or language
// reaches them through this call. The speed is stored first because speed_text() reads it from the
// setup.
void PlayHud::refresh_dynamic_labels(double note_speed) {
    _setup.note_speed = note_speed;
    const GameDataParts& gd = _setup.data;
    const Locale* loc = Locale::get();
    if (!_hud_info_label) return;
    const double level = gd ? gd.catalogue()->difficulty_level(_setup.difficulty) : 0.0;
    const std::string speed = speed_text();
    const std::string subtitle =
        loc && gd ? loc->song_subtitle(gd.catalogue()->chart()) : (gd ? gd.catalogue()->song_subtitle() : "");
    _hud_info_label->set_text(format_text("%s  ·  Lv %.1f  ·  %s", _setup.difficulty, level, speed));
    _hud_subtitle_label->set_text(subtitle);
    _intro_subtitle_label->set_text(format_text("%s  ·  %s", subtitle, gd ? gd.catalogue()->artist() : ""));
    _intro_info_label->set_text(
        format_text("%s  ·  %s Lv %.1f  ·  %s", tr("game.intro_journey"), _setup.difficulty, level, speed));
    _intro_tip_label->set_text(_setup.touch ? format_text("%s  ·  %s", tr("hint.tap.t"), tr("hint.hold.t"))
                                            : tr("game.intro_tip"));
}

// Replaces the word of a pop-up that may still be showing. A negative grade marks a text that is
// not a judgement name, and that is left alone.
void PlayHud::retranslate_judge() {
    const Locale* loc = Locale::get();
    if (_judge_label && _judge_loc_grade >= 0 && loc)
        _judge_label->set_text(loc->judge_name(_judge_loc_grade));
}

// Fits the judgement into the strip between the left margin and the lanes. At width 1920, scale
// 1.2 and no pad, the lanes begin at 384 and the text gets 384 - 18 - 72 = 294. The width stays
// within 180 to 300, even if 180 reaches into the lanes.
void PlayHud::layout_judge_text() {
    if (!_judge_label) return;
    // The size can still be zero before the first layout, so a nominal 1920 stands in.
    const float w = size().x > 0 ? size().x : 1920.0f;
    const float x = 72.0f + _setup.pad.x;
    const float lanes_left = w * 0.5f - 480.0f * static_cast<float>(_setup.field_scale);
    const float width = std::max(180.0f, std::min(300.0f, lanes_left - 18.0f - x));
    float top = 300.0f + _setup.pad.y;
    top = std::min(top, _band_top - 90.0f);
    // The order of the two limits matters: the text moves up to stay 90 above the band, but the
    // upper bound of 288 plus the pad wins if they conflict.
    top = std::max(top, 288.0f + _setup.pad.y);
    place(_judge_label, 0, 0, 0, 0, x, top, x + width, top + 44);
    place(_judge_sub, 0, 0, 0, 0, x, top + 44, x + width, top + 64);
}

// Without touch the widgets hang from the bottom edge, and `_band_top` is the hint panel's top
// converted to a distance from the top: 1080 - 234 = 846 with no pad. With touch they are placed
// downwards from the stage's base line instead, the gauge 10 pixels under the 58-pixel hint.
void PlayHud::layout_bottom_ui() {
    const float h = size().y > 0 ? size().y : 1080.0f;
    const float sb = _setup.pad.bottom;
    if (!_setup.touch) {
        _band_top = h - 234.0f - sb;
        if (_hint_panel) place(_hint_panel, 0.5f, 1, 0.5f, 1, -440, -234 - sb, 440, -176 - sb);
        if (_key_rail) place(_key_rail, 0.5f, 1, 0.5f, 1, -480, -148 - sb, 480, -40 - sb);
        if (_tilt) place(_tilt, 1, 1, 1, 1, -520, -244 - sb, -60, -148 - sb);
    } else {
        _band_top = static_cast<float>(_setup.stage_base_y) + 40.0f;
        if (_hint_panel) place(_hint_panel, 0.5f, 0, 0.5f, 0, -440, _band_top - sb, 440, _band_top + 58 - sb);
        if (_tilt) place(_tilt, 0.5f, 0, 0.5f, 0, -230, _band_top + 68 - sb, 230, _band_top + 164 - sb);
    }
}

void PlayHud::relayout(SafePad pad, double stage_base_y, double field_scale) {
    _setup.pad = pad;
    _setup.stage_base_y = stage_base_y;
    _setup.field_scale = field_scale;
    if (_combo_block) _combo_block->set_position({72 + pad.x, 186 + pad.y});
    // The bottom goes first, since the judgement text is placed against the `_band_top` it sets.
    layout_bottom_ui();
    layout_judge_text();
}

// `pop` and `flash` belong to the caller, who raises them on events; this method lets them decay
// and writes them back. It must run each frame, as it also drives the pop-up's clock.
void PlayHud::update_hud(double now, double delta, const Feed& feed, double& pop, double& flash) {
    if (!_score_label) return;
    // Score.
    const int64_t score =
        feed.total > 0.0 ? static_cast<int64_t>(std::round(feed.earned / feed.total * 1000000.0)) : 0;
    // The score is the earned share of one million: 450 of 600 gives 750000. A total of zero gives
    // 0 instead of a division.
    if (score != _last_score) {
        _last_score = score;
        _score_label->set_text(ResultFormat::format_score(static_cast<double>(score)));
    }
    // Accuracy: long notes under way count only once they are settled.
    char acc[32];
    // Before anything is settled the accuracy reads 100%, which also keeps the division below away
    // from zero.
    if (feed.resolved <= 0.001) {
        std::snprintf(acc, sizeof acc, "100.00%%");
    } else {
        // With 95 earned, 5 of it pending, and 100 resolved, this shows 90.00%.
        const double v =
            std::clamp(std::max(0.0, feed.earned - feed.pending) / feed.resolved * 100.0, 0.0, 100.0);
        std::snprintf(acc, sizeof acc, "%.2f%%", v);
    }
    if (_last_acc_text != acc) {
        _last_acc_text = acc;
        _acc_label->set_text(_last_acc_text);
    }
    // Combo.
    if (feed.combo != _last_combo) {
        _last_combo = feed.combo;
        _combo_label->set_text(std::to_string(feed.combo));
        _combo_block->set_visible(feed.combo >= 2);
    }
    // A full pop fades in about 0.18 s and a full flash in about 0.31 s, whatever the frame rate.
    // The pop is squared for the scale: 1.0 gives 1.16, 0.5 gives 1.04.
    pop = std::max(0.0, pop - 5.5 * delta);
    flash = std::max(0.0, flash - 3.2 * delta);
    // The label's width changes with its digits, so the pivot is set again to keep the pop
    // centred.
    _combo_label->set_pivot_offset(_combo_label->size() * 0.5f);
    const auto s = static_cast<float>(1.0 + 0.16 * pop * pop);
    _combo_label->set_scale({s, s});
    _combo_label->set_self_modulate(
        Color(1, 1, 1, 1).lerp(Color(1.0f, 0.36f, 0.46f, 1.0f), static_cast<float>(flash)));
    // Progress.
    const double frac = std::clamp(now / std::max(_setup.duration, 0.1), 0.0, 1.0);
    const float usable = std::max(size().x - 2.0f * (70.0f + _setup.pad.x), 24.0f);
    // The bars are resized just when the available width changes; progress is shown by scaling
    // them horizontally from the left.
    if (usable != _last_usable) {
        _last_usable = usable;
        _progress_fill->set_size({usable, 5});
        _progress_glow->set_size({usable, 9});
    }
    _progress_fill->set_scale({static_cast<float>(frac), 1});
    _progress_glow->set_scale({static_cast<float>(frac), 1});
    // Time.
    char tbuf[128];
    // The same text as time_text(), but written to a stack buffer, so no string is assigned until
    // the second changes.
    const int64_t e = std::isfinite(now) ? static_cast<int64_t>(std::max(now, 0.0)) : 0;
    const auto d = static_cast<int64_t>(std::max(_setup.duration, 0.0));
    std::snprintf(tbuf, sizeof tbuf, "%02lld:%02lld / %02lld:%02lld", static_cast<long long>(e / 60),
                  static_cast<long long>(e % 60), static_cast<long long>(d / 60),
                  static_cast<long long>(d % 60));
    if (_last_time_text != tbuf) {
        _last_time_text = tbuf;
        _time_label->set_text(_last_time_text);
    }
    // Judgement pop-up.
    _judge_anim_clock = std::min(_judge_anim_clock + delta, POPUP_CAP);
    const double t = _judge_anim_clock;
    const auto js = static_cast<float>(judge_scale(t));
    _judge_label->set_scale({js, js});
    // Before the fade begins the alpha is left as popup() set it.
    if (t >= 0.39) {
        const auto a = static_cast<float>(judge_alpha(t));
        _judge_label->set_modulate(Color(1, 1, 1, a));
        _judge_sub->set_modulate(Color(1, 1, 1, a));
    }
    // A showing tilt gauge keeps the hint faint.
    if (_hint_panel && _hint_panel->is_visible() && _tilt && _tilt->is_visible() &&
        _tilt->modulate().a > 0.15f) {
        // The hint's own tween may raise the alpha again, so the limit of 0.35 is applied on every
        // frame while both are showing.
        Color m = _hint_panel->modulate();
        if (m.a > 0.35f) {
            m.a = 0.35f;
            _hint_panel->set_modulate(m);
        }
    }
}

// Returns false and changes nothing while the last pop-up is younger than POPUP_GAP, so dense
// notes do not restart the animation on every hit. The grade is kept for retranslate_judge().
bool PlayHud::popup(std::string_view text, Color color, double delta, int grade) {
    if (!_judge_label || _judge_anim_clock < POPUP_GAP) return false;
    _judge_loc_grade = grade;
    _judge_label->set_text(text);
    _judge_label->add_theme_color_override("font_color", color);
    _judge_label->set_modulate(Color(1, 1, 1, 1));
    _judge_label->set_scale({1.24f, 1.24f});
    _judge_sub->set_modulate(Color(1, 1, 1, 1));
    _judge_sub->set_text(timing_text(delta));
    // Restarts judge_scale() and judge_alpha(); the scale of 1.24 set above is their value at
    // zero, so the next frame does not jump.
    _judge_anim_clock = 0.0;
    return true;
}

// An unknown type is ignored and leaves the current hint alone. The key depends on the controls:
// "flick" becomes "hint.flick.t" for touch and "hint.flick.d" otherwise.
void PlayHud::show_hint(std::string_view type) {
    if (!_hint_panel) return;
    static constexpr std::string_view TYPES[] = {"tap", "drag", "flick", "hold", "pulse", "trace"};
    if (std::find(std::begin(TYPES), std::end(TYPES), type) == std::end(TYPES)) return;
    const std::string key = format_text("hint.%s%s", type, _setup.touch ? ".t" : ".d");
    _hint_label->set_text(tr(key));
    _hint_panel->show();
    _hint_panel->set_modulate(Color(1, 1, 1, 0));
    // Without this the previous hint's tween would go on to hide the panel under the new text.
    if (Tween* old = _hint_tween.get()) old->kill();
    Tween* t = create_tween();
    tween_alpha(*t, _hint_panel, 1.0f, 0.22);
    // The steps run one after another, so a hint lasts 0.22 + 4.3 + 0.4 = 4.92 s.
    t->tween_interval(4.3);
    tween_alpha(*t, _hint_panel, 0.0f, 0.4);
    PanelContainer* panel = _hint_panel;
    t->tween_callback([panel] { panel->hide(); });
    _hint_tween = WeakRef<Tween>(t);
}

void PlayHud::hide_hint() {
    if (_hint_panel) _hint_panel->hide();
}

void PlayHud::update_intro(double now, double) {
    if (!_intro) return;
    // The flag makes the fade start once, though the time condition stays true for the rest of the
    // play.
    if (!_intro_faded && now > 2.55) {
        _intro_faded = true;
        Tween* t = create_tween();
        tween_alpha(*t, _intro, 0.0f, 0.5);
        Control* intro = _intro;
        t->tween_callback([intro] { intro->hide(); });
    }
    std::string text = countdown_text(now, _setup.first_note);
    // Each of "3", "2", "1" and "GO" lasts many frames; stopping here when the text is unchanged
    // gives each a single pop and a single tween.
    if (text == _last_countdown) return;
    _last_countdown = text;
    if (text.empty()) {
        _countdown->hide();
        return;
    }
    _countdown->set_text(text);
    _countdown->show();
    _countdown->set_modulate(Color(1, 1, 1, 1));
    _countdown->set_scale({1.45f, 1.45f});
    Tween* t = create_tween();
    tween_scale(*t, _countdown, Vec2{1.0f, 1.0f}, 0.2).set_trans(Trans::Back).set_ease(Ease::Out);
}

void PlayHud::set_accent(Color a) {
    _setup.accent = a;
    // Before build() there is nothing to recolour, and the stored accent is used when it runs. One
    // pointer answers for the others because build() creates them together.
    if (!_hud_accent_bar) return;
    _hud_accent_bar->set_color(a);
    _progress_fill->set_color(a);
    // The alphas repeat those of the build methods and must stay in step with them, or a change of
    // accent would also change how strong a widget looks.
    _progress_glow->set_color(with_alpha(a, 0.16f));
    _hud_chapter->add_theme_color_override("font_color", with_alpha(a, 0.8f));
    _score_caption->add_theme_color_override("font_color", with_alpha(a, 0.7f));
    _hint_dot->add_theme_color_override("font_color", a);
    _combo_caption->add_theme_color_override("font_color", with_alpha(a, 0.75f));
    _acc_label->add_theme_color_override("font_color", with_alpha(a, 0.9f));
    outline(_combo_label, with_alpha(a, 0.18f), 14);
    outline(_countdown, with_alpha(a, 0.22f), 26);
    if (_key_rail) _key_rail->set_accent(a);
    if (_tilt) {
        _tilt->accent = a;
        // `accent` is a plain field of the gauge, so setting it does not ask for a redraw.
        _tilt->queue_redraw();
    }
    if (UiKit* kit = UiKit::get()) {
        auto style = kit->glass_style(a, 0.62f, 10);
        style->set_content_margin(SIDE_LEFT, 22);
        style->set_content_margin(SIDE_RIGHT, 22);
        style->set_content_margin(SIDE_TOP, 10);
        style->set_content_margin(SIDE_BOTTOM, 10);
        style->border_color = with_alpha(a, 0.38f);
        style->shadow_color = with_alpha(a, 0.1f);
        _hint_panel->add_theme_stylebox_override("panel", style);
        kit->add_liquid_glass(_hint_panel, a, 10.0f, 0.7f);
    }
}

// The bottom widgets, the hint and the countdown go at once, while the rest, including the score,
// fades to 0.22 and stays faintly visible.
void PlayHud::hide_for_results() {
    hide_hint();
    if (_tilt) _tilt->hide();
    if (_countdown) _countdown->hide();
    if (_key_rail) _key_rail->hide();
    Tween* t = create_tween();
    tween_alpha(*t, this, 0.22f, 0.55);
}

}  // namespace qv
