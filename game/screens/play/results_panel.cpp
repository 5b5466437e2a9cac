/*
 * Shows the outcome of a play on a dimmed full-screen card and reports which of three actions the
 * player picks. The control tree is built once, on the first entry into the tree, and then either
 * filled and shown at once or, when prewarmed, kept hidden until present() brings a result. Both
 * ways run resolve_rank(), then fill(), then a coroutine that starts the entrance animation. Keys
 * and buttons stay off until the score has finished counting up. Both inputs end in choose(),
 * which closes the panel to further input before it emits a signal.
 */
#include "game/screens/play/results_panel.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "game/data/result_format.h"
#include "game/field/rank_medallion.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/input/key.h"
#include "platform/render/cpu_particles_2d.h"
#include "platform/render/curve.h"
#include "platform/render/gradient.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/center_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/nine_patch_rect.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

namespace {

// The card's content margins, and how far inside its edges the backing image lies.
constexpr float MARGIN_LEFT = 62, MARGIN_RIGHT = 62, MARGIN_TOP = 32, MARGIN_BOTTOM = 28;
constexpr float BACKING_INSET = 12;

// Without a Locale the key itself becomes the text, so the panel can still be built and shows keys
// in place of words.
std::string tr(std::string_view key) {
    const Locale* loc = Locale::get();
    return loc ? loc->t(key) : std::string(key);
}

// As tr(), but with values for the text's placeholders. In the fallback the arguments are dropped
// and only the bare key is returned.
template <class... A>
std::string trf(std::string_view key, const A&... args) {
    const Locale* loc = Locale::get();
    return loc ? loc->t(key, args...) : std::string(key);
}

Color with_alpha(Color c, float a) {
    c.a = a;
    return c;
}

// One colour drives the whole chip: 9% alpha for the fill, 45% for the border, and as given for
// the text. The caller owns the returned box until it adds it to a container.
std::unique_ptr<PanelContainer> chip(const UiKit& kit, std::string_view text, Color color) {
    auto box = std::make_unique<PanelContainer>();
    auto style = std::make_shared<StyleBoxFlat>();
    style->bg_color = with_alpha(color, 0.09f);
    style->border_color = with_alpha(color, 0.45f);
    style->set_border_width_all(1);
    style->set_corner_radius_all(10);
    style->set_content_margin(SIDE_LEFT, 10);
    style->set_content_margin(SIDE_RIGHT, 10);
    style->set_content_margin(SIDE_TOP, 3);
    style->set_content_margin(SIDE_BOTTOM, 3);
    box->add_theme_stylebox_override("panel", style);
    box->add(kit.label(text, 9, color, true));
    return box;
}

}  // namespace

// Only the address of ui is kept, and build() dereferences it for the medallion, so ui has to be
// alive when the panel enters the tree. No child is created here; that waits for _enter_tree().
ResultsPanel::ResultsPanel(GameDataParts data, const FieldUi& ui)
    : Control("ResultsPanel"), _data(std::move(data)), _ui(&ui) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    set_z_index(DRAW_ORDER);
}

// Only stores the inputs. The rank, colours and counts derived from them stay as they were until
// resolve_rank() runs, and the labels until fill() does, so after the panel is built use
// present(), which does all three in order.
void ResultsPanel::configure(const PlayResult& result, const std::string& difficulty, bool is_record,
                             bool is_autoplay) {
    _result = result;
    _difficulty = difficulty;
    _is_record = is_record;
    _is_autoplay = is_autoplay;
}

// Gives one completion tag, the highest that applies (ap, then pm, then fc, then plain complete),
// plus an autoplay tag if needed. A result with both ap and fc set in autoplay yields
// results.tag_ap and results.tag_autoplay, without the fc tag.
std::vector<std::string> ResultsPanel::chip_keys(const PlayResult& r, bool is_autoplay) {
    std::vector<std::string> keys;
    keys.emplace_back(r.ap ? "results.tag_ap"
                           : (r.pm ? "results.tag_pm" : (r.fc ? "results.tag_fc" : "results.tag_complete")));
    if (is_autoplay) keys.emplace_back("results.tag_autoplay");
    return keys;
}

// Derives all that build() and fill() read besides the raw result, so it must run before either of
// them. _counts holds perfect, great, good and miss in that order, and the tiles, their colours
// and the distribution strip index it the same way.
void ResultsPanel::resolve_rank() {
    const GameDataParts& gd = _data;
    _accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    // A rank that came with the result wins; one is worked out from accuracy and the ap flag only
    // when the field is empty.
    _rank = _result.rank.empty() ? ResultFormat::rank_for(_result.acc, _result.ap) : _result.rank;
    _rank_color = ResultFormat::rank_color(_rank);
    _counts = {_result.perfect, _result.great, _result.good, _result.miss};
    // Counts of 180, 12, 3 and 5 give 200 notes. A result with no judged notes gives 1, so the
    // total shown is at least one.
    _note_count = std::max<int64_t>(1, _counts[0] + _counts[1] + _counts[2] + _counts[3]);
}

// _built makes this a one-time setup: entering the tree again neither builds a second set of
// controls nor restarts the animation. resolve_rank() comes before build() because the accent and
// rank colour go into the styles made there.
void ResultsPanel::_enter_tree() {
    Control::_enter_tree();
    if (_built) return;
    _built = true;
    set_mouse_filter(MouseFilter::Stop);
    resolve_rank();
    build();
    // The start state of the entrance: fully transparent and slightly shrunk. animate_in() brings
    // alpha and scale to 1, and present() sets the same start values again for each result.
    set_modulate(Color(1, 1, 1, 0));
    if (_panel) _panel->set_scale({0.93f, 0.93f});
    // Prewarming pays for the construction early, then leaves the panel hidden and deaf to
    // pointer, keys and processing. It returns before fill(), so the labels hold their first texts
    // until present() fills them and turns everything back on.
    if (_prewarm_only) {
        hide();
        set_mouse_filter(MouseFilter::Ignore);
        set_process(false);
        set_process_unhandled_input(false);
        return;
    }
    fill();
    // False marks a panel that shows itself on entering the tree; it gets the animation but no
    // particle burst.
    start(intro_task(false));
}

// Creates the controls and keeps pointers to those that change later; the tree owns them. Without
// a UiKit it leaves _panel null, which fill() and animate_in() test before they touch the other
// controls.
void ResultsPanel::build() {
    UiKit* kit = UiKit::get();
    if (!kit) return;
    const GameDataParts& gd = _data;
    auto dim = std::make_unique<ColorRect>();
    // Starts at alpha 0 so the play field darkens gradually; animate_in() raises only the alpha,
    // to 0.8.
    dim->set_color(Color(0.006f, 0.012f, 0.028f, 0.0f));
    dim->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    _dimmer = add(std::move(dim));
    auto tint = std::make_unique<ColorRect>();
    tint->set_color(with_alpha(_accent, 0.018f));
    tint->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    tint->set_mouse_filter(MouseFilter::Ignore);
    add(std::move(tint));
    auto center = std::make_unique<CenterContainer>();
    center->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    center->set_mouse_filter(MouseFilter::Ignore);
    auto* panel = center->make_child<PanelContainer>();
    panel->set_custom_minimum_size({1120, 700});
    auto style = kit->glass_style(_accent, 0.84f, 20);
    style->set_content_margin(SIDE_LEFT, MARGIN_LEFT);
    style->set_content_margin(SIDE_RIGHT, MARGIN_RIGHT);
    style->set_content_margin(SIDE_TOP, MARGIN_TOP);
    style->set_content_margin(SIDE_BOTTOM, MARGIN_BOTTOM);
    panel->add_theme_stylebox_override("panel", style);
    _panel = panel;
    // The centring container moves into the tree here, while panel stays a valid pointer to its
    // child. host is kept for the viewport fit at the end.
    Control* host = add(std::move(center));
    kit->add_liquid_glass(panel, _accent, 20.0f, 0.95f);
    kit->add_refraction_plate(panel, 0.86f, 0.75f, 1.4f);
    // The backing lies over the whole card, 12 px inside its edges; the panel itself would lay it over
    // the content area only, whose right-aligned accuracy block would then meet its rim.
    auto* backing_host = panel->make_child<Control>("BackingHost");
    backing_host->set_mouse_filter(MouseFilter::Ignore);
    backing_host->set_show_behind_parent(true);
    // The offsets push each edge out by the margin less the inset: 50 px left and right (62 - 12),
    // 20 px at the top (32 - 12) and 16 px at the bottom (28 - 12). That leaves 12 px to the
    // card's edge on each side. The margins are the same constants the style uses, so the two move
    // together.
    if (NinePatchRect* backing = kit->add_panel_backing(backing_host, "panel_results", 0.16f, 0))
        backing->set_offsets(-(MARGIN_LEFT - BACKING_INSET), -(MARGIN_TOP - BACKING_INSET),
                             MARGIN_RIGHT - BACKING_INSET, MARGIN_BOTTOM - BACKING_INSET);

    auto* col = panel->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 8);
    // Header.
    auto* head = col->make_child<HBoxContainer>();
    head->add_theme_constant_override("separation", 10);
    auto bar = std::make_unique<ColorRect>();
    bar->set_color(_accent);
    bar->set_custom_minimum_size({3, 16});
    head->add(std::move(bar));
    head->add(kit->icon_rect("medal", 16, with_alpha(_accent, 0.9f)));
    head->add(kit->micro_label(tr("results.title"), 12, with_alpha(_accent, 0.9f)));
    auto spacer = std::make_unique<Control>();
    // An empty control that takes the free width and so pushes the sector and difficulty texts to
    // the right end of the header.
    spacer->set_h_size_flags(SIZE_EXPAND_FILL);
    head->add(std::move(spacer));
    _sector =
        head->add(kit->micro_label(gd ? gd.catalogue()->sector_label() : "", 10, with_alpha(_accent, 0.7f)));
    const double level = gd ? gd.catalogue()->difficulty_level(_difficulty) : 0.0;
    const std::string stars = gd ? gd.catalogue()->difficulty_stars_text(_difficulty) : "";
    _diff_line = head->add(
        kit->label(format_text("%s  ·  Lv %.1f  ·  %s", _difficulty, level, stars), 11, UiKit::MUTED));
    col->add(kit->hsep(0.32f))->set_modulate(Color(_accent.r, _accent.g, _accent.b, 1.0f));
    col->add(kit->vspace(6));
    // Hero row.
    auto* hero = col->make_child<HBoxContainer>();
    hero->add_theme_constant_override("separation", 24);
    auto medal = std::make_unique<RankMedallion>(*_ui);
    medal->set_custom_minimum_size({250, 250});
    medal->configure(_rank, _rank_color, _accent);
    _medal = hero->add(std::move(medal));
    auto* info = hero->make_child<VBoxContainer>();
    info->set_h_size_flags(SIZE_EXPAND_FILL);
    _title = info->add(kit->label(gd ? gd.catalogue()->song_title() : "", 38, UiKit::INK));
    _subtitle = info->add(kit->body_label("", 14, UiKit::MUTED));
    _tags = info->make_child<HBoxContainer>();
    _tags->add_theme_constant_override("separation", 6);
    info->add(kit->vspace(6));
    auto* score_row = info->make_child<HBoxContainer>();
    auto* score_box = score_row->make_child<VBoxContainer>();
    score_box->set_h_size_flags(SIZE_EXPAND_FILL);
    auto* cap = score_box->make_child<HBoxContainer>();
    cap->add_theme_constant_override("separation", 6);
    cap->add(kit->icon_rect("laurels", 13, with_alpha(_accent, 0.65f)));
    cap->add(kit->micro_label("SCORE", 10, with_alpha(_accent, 0.7f)));
    _score_label = score_box->add(kit->display_label("0000000", 62, UiKit::INK));
    auto* acc_box = score_row->make_child<VBoxContainer>();
    acc_box->set_custom_minimum_size({250, 0});
    auto* acc_cap = acc_box->add(kit->micro_label(tr("judge.accuracy"), 10, with_alpha(UiKit::MUTED, 0.9f)));
    acc_cap->set_horizontal_alignment(HorizontalAlignment::Right);
    _acc_label = acc_box->add(kit->display_label("", 40, _rank_color));
    _acc_label->set_horizontal_alignment(HorizontalAlignment::Right);
    // Built with a first text, as every line the overlay fills later: the kit then gives it its least
    // readable size, which an empty label would not get.
    _notes_line = acc_box->add(kit->label(trf("judge.notes_line", 0, 1, 0), 10, UiKit::DIM));
    _notes_line->set_horizontal_alignment(HorizontalAlignment::Right);
    col->add(kit->vspace(6));
    col->add(kit->hsep(0.08f));
    col->add(kit->vspace(2));
    // Statistics.
    auto* stats_head = col->make_child<HBoxContainer>();
    stats_head->add(kit->micro_label(tr("judge.stats_head"), 9, with_alpha(UiKit::MUTED, 0.95f)));
    auto spacer2 = std::make_unique<Control>();
    spacer2->set_h_size_flags(SIZE_EXPAND_FILL);
    stats_head->add(std::move(spacer2));
    _combo_line = stats_head->add(kit->label(trf("judge.max_combo", 0), 10, with_alpha(_accent, 0.75f)));
    auto* stats = col->make_child<HBoxContainer>();
    stats->add_theme_constant_override("separation", 8);
    // In the order of _counts: perfect, great, good, miss. fill_distribution() has its own copy of
    // this list, and the two must match for a strip segment to have the colour of its tile.
    const std::array<Color, 4> colors = {UiKit::CYAN, UiKit::PURPLE, UiKit::GOLD, UiKit::RED};
    const Locale* loc = Locale::get();
    // Tiles 0 to 3 show the judgement counts and go into _stat_labels by index. Tile 4 shows the
    // accuracy in the rank colour, with a smaller font, and is kept apart in _acc_tile because it
    // gets its text from fill() and does not count up.
    for (int i = 0; i < 5; ++i) {
        const Color c = i < 4 ? colors[static_cast<size_t>(i)] : _rank_color;
        auto tile = std::make_unique<PanelContainer>();
        tile->set_h_size_flags(SIZE_EXPAND_FILL);
        auto ts = std::make_shared<StyleBoxFlat>();
        ts->bg_color = Color(1, 1, 1, 0.028f);
        ts->set_corner_radius_all(8);
        ts->border_color = with_alpha(c, 0.18f);
        ts->set_border_width_all(1);
        ts->border_width[SIDE_BOTTOM] = 2;
        ts->set_content_margin(SIDE_LEFT, 12);
        ts->set_content_margin(SIDE_RIGHT, 12);
        ts->set_content_margin(SIDE_TOP, 9);
        ts->set_content_margin(SIDE_BOTTOM, 7);
        tile->add_theme_stylebox_override("panel", ts);
        auto* tcol = tile->make_child<VBoxContainer>();
        Label* value = tcol->add(kit->display_label(i < 4 ? "0" : "", i < 4 ? 27 : 22, c));
        value->set_horizontal_alignment(HorizontalAlignment::Center);
        Label* caption = tcol->add(
            kit->label(i < 4 ? (loc ? loc->judge_name(i) : "") : tr("judge.accuracy"), 9, UiKit::DIM));
        caption->set_horizontal_alignment(HorizontalAlignment::Center);
        if (i < 4)
            _stat_labels[static_cast<size_t>(i)] = value;
        else
            _acc_tile = value;
        stats->add(std::move(tile));
    }
    col->add(kit->vspace(3));
    col->add(kit->micro_label(tr("judge.distribution"), 8, UiKit::DIM));
    _dist = col->make_child<HBoxContainer>();
    _dist->add_theme_constant_override("separation", 2);
    // The height is fixed here so the strip keeps its 6 px even when no segment is added.
    _dist->set_custom_minimum_size({0, 6});
    col->add(kit->vspace(4));
    _record = col->make_child<HBoxContainer>();
    _record->set_alignment(BoxAlignment::Center);
    _record->add_theme_constant_override("separation", 8);
    auto grow = std::make_unique<Control>();
    // Takes the spare height, which keeps the buttons and the footer at the bottom of the card
    // whatever the rows above need.
    grow->set_v_size_flags(SIZE_EXPAND_FILL);
    col->add(std::move(grow));
    auto* actions = col->make_child<HBoxContainer>();
    actions->set_alignment(BoxAlignment::Center);
    actions->add_theme_constant_override("separation", 12);
    struct Action {
        const char* key;
        const char* variant;
        float width;
        int font;
    };
    // The position in this array is the number choose() receives: 0 retry, 1 next, 2 menu.
    // Reordering the entries means changing choose() and the key mapping too, and the first entry
    // is also the button that gets the focus.
    const std::array<Action, 3> acts = {{{"results.retry", "primary", 250, 26},
                                         {"results.next", "normal", 190, 22},
                                         {"results.menu", "ghost", 190, 19}}};
    for (size_t i = 0; i < acts.size(); ++i) {
        auto b = kit->button(tr(acts[i].key), acts[i].variant, 56, acts[i].font);
        b->set_custom_minimum_size({acts[i].width, 56});
        b->set_accent(_accent);
        // A copy per button, captured by value, so each callback keeps its own index after the
        // loop has moved on.
        const int which = static_cast<int>(i);
        b->pressed.connect(this, [this, which] { choose(which); });
        _buttons.push_back(actions->add(std::move(b)));
    }
    const bool touch = gd && gd.device()->is_touch_mode();
    Label* footer =
        col->add(kit->label(tr(touch ? "results.footer_touch" : "results.footer"), 10, UiKit::DIM));
    footer->set_horizontal_alignment(HorizontalAlignment::Center);
    // Comes last, once all rows are in the card.
    kit->fit_panel_to_viewport(host, _panel, 10.0f);
}

// Puts the current result into the controls and resets the state of an earlier showing, so one
// panel can serve several results. It expects resolve_rank() to have run. Clearing _dismissed lets
// choose() work again, while _input_ready stays false until the count-up ends.
void ResultsPanel::fill() {
    UiKit* kit = UiKit::get();
    const GameDataParts& gd = _data;
    if (!kit || !_panel) return;
    _dismissed = false;
    _input_ready = false;
    _shown_score = 0.0;
    _score_label->set_text("0000000");
    _title->set_text(gd ? gd.catalogue()->song_title() : "");
    _subtitle->set_text(
        gd ? format_text("%s  ·  %s", gd.catalogue()->song_subtitle(), gd.catalogue()->artist()) : "");
    _diff_line->set_text(
        format_text("%s  ·  Lv %.1f", _difficulty, gd ? gd.catalogue()->difficulty_level(_difficulty) : 0.0));
    const std::string acc = ResultFormat::format_acc(_result.acc);
    _acc_label->set_text(acc);
    _acc_label->add_theme_color_override("font_color", _rank_color);
    _acc_tile->set_text(acc);
    _acc_tile->add_theme_color_override("font_color", _rank_color);
    // The text takes the perfect count, the total and the miss count, in that order; great and
    // good appear only in their tiles.
    _notes_line->set_text(trf("judge.notes_line", _counts[0], _note_count, _counts[3]));
    _combo_line->set_text(trf("judge.max_combo", _result.max_combo));
    // The tiles restart from zero since animate_in() counts them up to _counts.
    for (Label* l : _stat_labels) l->set_text("0");
    fill_tags();
    fill_record();
    fill_distribution();
    _medal->configure(_rank, _rank_color, _accent);
}

// Rebuilds the chips from scratch, so a second result does not add to those of the first. The kit
// is used without a test here and in fill_record(); fill(), which calls both, has already returned
// if there is none.
void ResultsPanel::fill_tags() {
    const UiKit* kit = UiKit::get();
    while (_tags->child_count() > 0) _tags->remove_child(_tags->child(0));
    _tags->add(kit->hspace(4));
    for (const std::string& key : chip_keys(_result, _is_autoplay)) {
        Color c = UiKit::DIM;
        if (key == "results.tag_ap") c = _accent;
        if (key == "results.tag_pm") c = UiKit::PURPLE;
        if (key == "results.tag_fc") c = UiKit::MAGENTA;
        if (key == "results.tag_autoplay") c = UiKit::GOLD;
        _tags->add(chip(*kit, tr(key), c));
    }
}

// Shows one of three lines. Autoplay is tested first, so an automatic run shows its note even if
// it was also flagged as a record.
void ResultsPanel::fill_record() {
    UiKit* kit = UiKit::get();
    const GameDataParts& gd = _data;
    while (_record->child_count() > 0) _record->remove_child(_record->child(0));
    if (_is_autoplay) {
        Label* l =
            _record->add(kit->label(tr("results.autoplay_note"), 13, with_alpha(UiKit::GOLD, 0.9f), true));
        l->set_horizontal_alignment(HorizontalAlignment::Center);
    } else if (_is_record) {
        _record->add(kit->icon_rect("podium", 14, with_alpha(UiKit::GOLD, 0.8f)));
        _record->add(chip(*kit, tr("results.new_record"), UiKit::GOLD));
        _record->add(kit->label(tr("results.best_updated"), 11, UiKit::DIM));
    } else {
        _record->add(kit->icon_rect("podium", 12, with_alpha(UiKit::DIM, 0.85f)));
        // The stored best for the difficulty just played, not the score of this run; 0 when there
        // is no game data.
        const int64_t best = gd ? gd.records()->best_of(_difficulty).score : 0;
        _record->add(
            kit->label(trf("results.personal_best", ResultFormat::format_score(static_cast<double>(best))),
                       11, with_alpha(UiKit::DIM, 0.95f), true));
    }
}

// Draws the judgement mix as coloured segments that share the width by stretch ratio. Counts of
// 180, 12, 0 and 8 give three segments of about 90%, 6% and 4%, less the 2 px gaps between them.
void ResultsPanel::fill_distribution() {
    while (_dist->child_count() > 0) _dist->remove_child(_dist->child(0));
    const std::array<Color, 4> colors = {UiKit::CYAN, UiKit::PURPLE, UiKit::GOLD, UiKit::RED};
    for (size_t i = 0; i < 4; ++i) {
        // A zero count gets no segment, since even one without width would add a separation gap to
        // the row.
        if (_counts[i] <= 0) continue;
        auto seg = std::make_unique<ColorRect>();
        seg->set_color(colors[i]);
        seg->set_custom_minimum_size({0, 6});
        seg->set_h_size_flags(SIZE_EXPAND_FILL);
        seg->set_stretch_ratio(static_cast<float>(_counts[i]));
        _dist->add(std::move(seg));
    }
}

// Shows a result on a panel that is already built, undoing each thing the prewarm branch or
// dismiss() switched off. The order matters: fill() reads what resolve_rank() derives from the
// values configure() stores. The buttons are disabled before show(), so none can be pressed while
// the card fades in.
void ResultsPanel::present(const PlayResult& result, const std::string& difficulty, bool is_record,
                           bool is_autoplay) {
    configure(result, difficulty, is_record, is_autoplay);
    resolve_rank();
    _presented = true;
    fill();
    set_buttons_disabled(true);
    show();
    set_z_index(DRAW_ORDER);
    set_mouse_filter(MouseFilter::Stop);
    set_process(true);
    set_process_unhandled_input(true);
    // Back to the start values of the entrance, as an earlier showing left alpha, dimmer and scale
    // at their end values.
    set_modulate(Color(1, 1, 1, 0));
    if (_dimmer) _dimmer->set_color(Color(0.006f, 0.012f, 0.028f, 0.0f));
    if (_panel) _panel->set_scale({0.93f, 0.93f});
    start(intro_task(true));
}

Task ResultsPanel::intro_task(bool from_present) {
    // Waits a frame so the containers can lay out the new content; the pivot below needs the
    // panel's real size.
    co_await next_frame();
    // The panel may have been dismissed or taken out of the tree during the wait, so both are
    // checked before anything is animated.
    if (_dismissed || !is_inside_tree()) co_return;
    // Scaling about the middle makes the card grow evenly; a card of 1120 by 700 gets the pivot
    // (560, 350).
    if (_panel) _panel->set_pivot_offset(_panel->size() * 0.5f);
    animate_in();
    if (!from_present) co_return;
    // Follows the order of chip_keys(): ap comes before pm, and a result with only fc or neither
    // gets no burst.
    if (_result.ap)
        particle_burst(Color(0.0f, 1.0f, 0.83f), Color(0.61f, 0.36f, 0.9f));
    else if (_result.pm)
        particle_burst(Color(0.95f, 0.36f, 0.71f), Color(1.0f, 0.85f, 0.0f));
}

void ResultsPanel::set_buttons_disabled(bool on) {
    for (QuorvaleButton* b : _buttons) b->set_disabled(on);
}

// Runs the entrance as one main tween plus a separate tween for each nonzero tile. In the main one
// the fade, dimming and scaling run together; each chain() then starts a new step: the pause, the
// score count, and the callback that opens the input. The tiles take 0.12 s of delay and 0.8 s of
// counting, and the buttons do not wait for them.
void ResultsPanel::animate_in() {
    if (!_panel) {  // without the kit nothing was built: the keys still choose
        set_modulate(Color(1, 1, 1, 1));
        enable_buttons();
        return;
    }
    set_buttons_disabled(true);
    Tween* t = create_tween();
    t->set_parallel(true);
    tween_alpha(*t, this, 1.0f, 0.3);
    if (_dimmer)
        t->tween_property<float>(
            _dimmer, [d = _dimmer] { return d->color().a; },
            [d = _dimmer](float a) {
                // Reads the colour back and replaces only its alpha, so the dimmer keeps its dark
                // blue tint through the fade.
                Color c = d->color();
                c.a = a;
                d->set_color(c);
            },
            0.8f, 0.35);
    tween_scale(*t, _panel, Vec2{1.0f, 1.0f}, INTRO_SCALE_TIME).set_trans(Trans::Back).set_ease(Ease::Out);
    t->chain().tween_interval(COUNT_PAUSE);
    const double target = static_cast<double>(_result.score);
    t->chain()
        .tween_method<double>(
            [this](double v) {
                // Keeps the value on display next to the label text, as a number that has not been
                // formatted.
                _shown_score = v;
                _score_label->set_text(ResultFormat::format_score(v));
            },
            0.0, target, COUNT_TIME)
        .set_trans(Trans::Cubic)
        .set_ease(Ease::Out);
    // Chained after the count, so the buttons and keys come on only when the final score is on
    // screen.
    t->chain().tween_callback([this] { enable_buttons(); });
    if (_medal) _medal->reveal(0.08);
    for (size_t i = 0; i < 4; ++i) {
        Label* l = _stat_labels[i];
        const double to = static_cast<double>(_counts[i]);
        // Nothing to count, so the tile gets its final text at once and no tween is made.
        if (to <= 0.0) {
            l->set_text("0");
            continue;
        }
        Tween* c = create_tween();
        c->tween_interval(0.12);
        // Rounding makes the steps fall on whole notes: 11.6 on the way to 12 shows as 12, where a
        // bare cast would show 11. The lambda captures the label pointer by value because l ends
        // with this pass of the loop.
        c->tween_method<double>(
             [l](double v) { l->set_text(format_text("%d", static_cast<int64_t>(std::round(v)))); }, 0.0, to,
             0.8)
            .set_trans(Trans::Cubic)
            .set_ease(Ease::Out);
    }
}

// Ends the locked phase of the entrance. It runs from a tween callback, by which time the panel
// may have been dismissed; the check keeps such a late call from reopening it. The focus goes to
// retry, the first button.
void ResultsPanel::enable_buttons() {
    if (_dismissed) return;
    set_buttons_disabled(false);
    _input_ready = true;
    if (!_buttons.empty()) _buttons.front()->grab_focus();
}

// Stops further input but neither hides the panel nor emits a signal; leaving the screen is up to
// whoever handles the choice. Calling it again does nothing, and fill() clears the flag for the
// next result.
void ResultsPanel::dismiss() {
    if (_dismissed) return;
    _dismissed = true;
    _input_ready = false;
    set_mouse_filter(MouseFilter::Ignore);
    set_buttons_disabled(true);
}

// The single way out for buttons and keys. Dismissing before emitting means a second press, or one
// made from inside a handler, finds _dismissed set and is dropped. It also means that a handler
// which calls present() at once does not have its new state cleared afterwards.
void ResultsPanel::choose(int which) {
    if (_dismissed) return;
    dismiss();
    if (which == 0) retry_pressed.emit();
    if (which == 1) next_pressed.emit();
    if (which == 2) menu_pressed.emit();
}

// Keyboard shortcuts for the three buttons: Enter for 0, N or Right for 1, Escape for 2. They work
// only after enable_buttons(), so a key struck during the count-up cannot skip the results. Echo
// events are dropped, so a key held down since the play does not choose by repeating.
void ResultsPanel::_unhandled_input(InputEvent& event) {
    if (!_input_ready || _dismissed || !is_visible()) return;
    if (event.kind != InputKind::Key || !event.pressed || event.echo) return;
    int which = -1;
    if (event.keycode == Key::ENTER || event.keycode == Key::KP_ENTER) which = 0;
    if (event.keycode == 'N' || event.keycode == Key::RIGHT) which = 1;
    if (event.keycode == Key::ESCAPE) which = 2;
    if (which < 0) return;
    // Set only for a key that maps to an action; other keys stay unhandled for the rest of the
    // scene.
    event.handled = true;
    choose(which);
}

// Fires one burst of particles from the middle of the panel. The texture is a 128 by 1 strip that
// runs from a to b over its first half and from b to white over the second: pixel 32 has u of
// about 0.25 and is half way between a and b, and pixel 127 is pure white.
void ResultsPanel::particle_burst(Color a, Color b) {
    Image strip(128, 1);
    for (int x = 0; x < 128; ++x) {
        const float u = static_cast<float>(x) / 127.0f;
        const Color c = u < 0.5f ? a.lerp(b, u * 2.0f) : b.lerp(Color(1, 1, 1, 1), (u - 0.5f) * 2.0f);
        strip.set_pixel(x, 0, c);
    }
    auto p = std::make_unique<CpuParticles2D>("ApBurst");
    // Subtracting the panel's own z index leaves the burst at 85 overall, as a child's index adds
    // to its parent's. A change to DRAW_ORDER then does not move it.
    p->set_z_index(85 - DRAW_ORDER);
    p->set_position(size() * 0.5f);
    p->set_amount(180);
    p->set_lifetime(1.1);
    p->set_one_shot(true);
    // All 180 particles leave at once, and the spread of 180 degrees either side of the direction
    // sends them all round.
    p->set_explosiveness(1.0f);
    p->set_direction({1, 0});
    p->set_spread(180.0f);
    p->set_initial_velocity(140.0f, 380.0f);
    p->set_gravity({0, 280});
    p->set_damping(2.2f, 2.2f);
    p->set_texture(Texture::create_from_image(strip));
    p->set_scale_amount(2.0f, 5.0f);
    Curve grow;
    grow.add_point(0.0f, 0.2f);
    grow.add_point(1.0f, 1.0f);
    p->set_scale_curve(grow);
    // Alpha over a particle's life: fade in during the first 12% (about 0.13 s of 1.1 s), ease
    // down to 0.8 at 85%, then fade out, so particles neither pop in nor vanish abruptly. The
    // colour stays white to leave the strip's colours unchanged.
    Gradient ramp{{0.0f, Color(1, 1, 1, 0)},
                  {0.12f, Color(1, 1, 1, 1)},
                  {0.85f, Color(1, 1, 1, 0.8f)},
                  {1.0f, Color(1, 1, 1, 0)}};
    p->set_color_ramp(ramp);
    p->set_color(Color(1, 1, 1, 1));
    CpuParticles2D* emitter = add(std::move(p));
    emitter->set_emitting(true);
    // The emitter is removed 0.2 s after the 1.1 s lifetime has passed, so no particle is cut off
    // and repeated results do not pile up emitters under the panel.
    after(1.3, [this, emitter] { remove_child(emitter); });
}

}  // namespace qv
