// The menu's song theme: accent application, following song, settings and language changes, the
// difficulty cards and the best-record panel.
#include <algorithm>

#include "game/data/difficulty_chart.h"
#include "game/data/result_format.h"
#include "game/screens/menu/menu_screen.h"
#include "game/screens/menu/menu_screen_parts.h"
#include "game/screens/menu/star_map.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/margin_container.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

using namespace menu_parts;

namespace {

void click() {
    if (AudioDirector* audio = AudioDirector::get()) audio->play_ui();
}

bool same_color(Color a, Color b) {
    return std::abs(a.r - b.r) < 1e-4f && std::abs(a.g - b.g) < 1e-4f && std::abs(a.b - b.b) < 1e-4f &&
           std::abs(a.a - b.a) < 1e-4f;
}

std::shared_ptr<StyleBoxFlat> flat(Color fill, Color border, int radius, int left_border = 1) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->border_color = border;
    s->set_border_width_all(1);
    s->border_width[SIDE_LEFT] = left_border;
    s->set_corner_radius_all(radius);
    return s;
}

std::shared_ptr<StyleBoxFlat> diff_style(bool selected, Color accent) {
    auto s = selected ? flat(accent.with_alpha(0.11f), accent.with_alpha(0.85f), 7, 3)
                      : flat(Color(1, 1, 1, 0.025f), Color(1, 1, 1, 0.1f), 7, 1);
    s->set_content_margin(SIDE_LEFT, 12);
    s->set_content_margin(SIDE_RIGHT, 10);
    s->set_content_margin(SIDE_TOP, 10);
    s->set_content_margin(SIDE_BOTTOM, 8);
    return s;
}

std::string_view glyph_for(std::string_view key) {
    if (key == "EZ") return "circle";
    if (key == "IN") return "falling-star";
    return "ring";
}

}  // namespace

// ---- song theme and accent ----

void MenuScreen::_apply_song_theme(bool animate) {
    _apply_accent();
    _refresh_song_texts();
    _rebuild_difficulties();
    _refresh_best();
    if (const GameDataParts& data = _data; data && _star_map)
        _star_map->set_selected(data.catalogue()->selected_song(), animate);
    if (animate) _animate_card_in();
}

void MenuScreen::_apply_accent() {
    if (const GameDataParts& data = _data) _accent = data.catalogue()->song_accent();
    const Color a = _accent;
    // The kit tints icons through their self-modulate; replacing it keeps the old accent out.
    if (_tag_badge) _tag_badge->set_self_modulate(a);
    if (_tag_rule) _tag_rule->set_color(a);
    if (_tag_text) _tag_text->add_theme_color_override("font_color", a);
    if (_bg) _bg->set_accent(a);
    if (_card) {
        auto style = flat(Color(0.016f, 0.027f, 0.052f, 0.9f), a.with_alpha(0.34f), 18);
        style->set_content_margin(SIDE_LEFT, 28);
        style->set_content_margin(SIDE_RIGHT, 28);
        style->set_content_margin(SIDE_TOP, 18);
        style->set_content_margin(SIDE_BOTTOM, 20);
        _card->add_theme_stylebox_override("panel", style);
    }
    if (_card_topline) _card_topline->set_color(a);
    if (_archive_caption) _archive_caption->add_theme_color_override("font_color", a);
    if (_archive_fill) _archive_fill->set_color(a);
    if (_mode_badge) {
        auto pill = flat(a.with_alpha(0.08f), a.with_alpha(0.55f), 16);
        pill->set_content_margin(SIDE_LEFT, 14);
        pill->set_content_margin(SIDE_RIGHT, 14);
        pill->set_content_margin(SIDE_TOP, 7);
        pill->set_content_margin(SIDE_BOTTOM, 7);
        _mode_badge->add_theme_stylebox_override("panel", pill);
    }
    if (_mode_badge_label) _mode_badge_label->add_theme_color_override("font_color", a);
    if (_sector_label) _sector_label->add_theme_color_override("font_color", a);
    for (QuorvaleButton* b : {_start_btn, _prev_btn, _next_btn})
        if (b) b->set_accent(a);
    for (const auto& weak : _top_buttons)
        if (QuorvaleButton* b = weak.get()) b->set_accent(a);
    _retint_difficulties();
    _retint_rail();
    _sync_archive();
}

void MenuScreen::_animate_card_in() {
    if (!_card) return;
    if (Tween* old = _card_tween.get()) old->kill();
    const Vec2 sz = _card->size();
    _card->set_pivot_offset(_card_fit < 1.0f ? Vec2(sz.x, 0) : sz * 0.5f);
    Color m = _card->modulate();
    m.a = 0.42f;
    _card->set_modulate(m);
    _card->set_scale(Vec2(0.975f * _card_fit, 0.975f * _card_fit));
    Tween* tw = _card->create_tween();
    tw->set_parallel(true);
    tween_alpha(*tw, _card, 1.0f, 0.26);
    tween_scale(*tw, _card, Vec2(_card_fit, _card_fit), 0.42).set_trans(Trans::Back).set_ease(Ease::Out);
    _card_tween = WeakRef<Tween>(tw);
}

void MenuScreen::_on_song_changed(int) {
    if (_starting) return;
    const GameDataParts& data = _data;
    if (data) _difficulty = data.catalogue()->selected_difficulty();
    _apply_song_theme(true);
    // The card's content changed with the song: the touch layout fits it again, once the new texts
    // and cards have been measured.
    if (data && data.device()->is_touch_mode()) queue_mobile_menu();
}

void MenuScreen::queue_mobile_menu() {
    if (_layout_queued) return;
    _layout_queued = true;
    call_deferred([this] {
        _layout_queued = false;
        _apply_mobile_menu();
    });
}

void MenuScreen::_on_settings_changed() {
    _even_top_buttons();  // the interface font may have changed
    const GameDataParts& data = _data;
    if (!data || same_color(data.catalogue()->song_accent(), _accent)) return;
    _apply_accent();
    if (_star_map) _star_map->set_selected(data.catalogue()->selected_song(), false);
}

void MenuScreen::_on_language_changed(const std::string&) {
    const Locale* loc = Locale::get();
    const GameDataParts& data = _data;
    if (loc) loc->retranslate_tree(this);
    _even_top_buttons();
    queue_mobile_menu();
    if (_mode_badge_label && data) _mode_badge_label->set_text("●  " + data.device()->platform_label());
    _refresh_song_texts();
    _rebuild_difficulties();
    _refresh_best();
    _rebuild_sector_rail();
    _sync_archive();
    if (_star_map) _star_map->request_redraw();
}

// ---- asking for a song ----

void MenuScreen::_on_sector_selected(int index) {
    const GameDataParts& data = _data;
    if (_starting || !data || index == data.catalogue()->selected_song()) return;
    click();
    data.catalogue()->select_song(index);
}

void MenuScreen::_step_song(int dir) {
    const GameDataParts& data = _data;
    if (_starting || !data) return;
    click();
    data.catalogue()->select_song_offset(dir);
}

void MenuScreen::_select_difficulty(const std::string& key) {
    if (_starting || key == _difficulty) return;
    click();
    _difficulty = key;
    const GameDataParts& data = _data;
    if (data) data.catalogue()->select_difficulty(key);
    _rebuild_difficulties();
    _refresh_song_texts();
    _refresh_best();
    if (data && data.device()->is_touch_mode()) queue_mobile_menu();  // the rebuilt cards are measured anew
}

// ---- difficulty cards ----

void MenuScreen::_rebuild_difficulties() {
    if (!_diff_row) return;
    // A card may be rebuilt from inside its own press: take it out now, delete it at frame end.
    while (_diff_row->child_count() > 0) discard_later(_diff_row->child(0));
    const GameDataParts& data = _data;
    std::vector<std::string> keys =
        data ? data.catalogue()->difficulty_keys()
             : std::vector<std::string>(MAIN_DIFFICULTIES.begin(), MAIN_DIFFICULTIES.end());
    if (keys.empty()) keys.assign(MAIN_DIFFICULTIES.begin(), MAIN_DIFFICULTIES.end());
    if (std::find(keys.begin(), keys.end(), _difficulty) == keys.end()) _difficulty = keys.front();
    for (const std::string& key : keys) _diff_row->add(_make_diff_card(key));
    if (_notes_value && data)
        _notes_value->set_text(format_text("%d", data.catalogue()->difficulty_note_count(_difficulty)));
}

std::unique_ptr<Control> MenuScreen::_make_diff_card(const std::string& key) {
    UiKit* kit = UiKit::get();
    const GameDataParts& data = _data;
    const Locale* loc = Locale::get();
    auto holder = std::make_unique<MarginContainer>();
    holder->set_name("Diff_" + key);
    holder->set_custom_minimum_size({0, 104});
    holder->set_h_size_flags(SIZE_EXPAND_FILL);
    holder->set_mouse_filter(MouseFilter::Stop);
    holder->set_meta("diff_key", key);

    auto* panel = holder->make_child<PanelContainer>();
    panel->set_name("DiffPanel");
    panel->set_mouse_filter(MouseFilter::Ignore);
    holder->set_meta("diff_panel", Variant(panel->name()));
    panel->set_meta("diff_panel", true);
    auto* col = panel->make_child<VBoxContainer>();
    col->add_theme_constant_override("separation", 3);
    col->set_mouse_filter(MouseFilter::Ignore);

    auto* top = col->make_child<HBoxContainer>();
    top->add_theme_constant_override("separation", 6);
    top->set_mouse_filter(MouseFilter::Ignore);
    TextureRect* glyph = nullptr;
    if (kit) {
        glyph = top->add(kit->icon_rect(glyph_for(key), 13));
        glyph->set_name("DiffGlyph");
        glyph->set_v_size_flags(SIZE_SHRINK_CENTER);
        glyph->set_meta("diff_glyph", true);
    }
    Label* key_label = top->add(make_label(key, 20, UiKit::MUTED, FontRole::Number));
    key_label->set_name("DiffKey");
    key_label->set_meta("diff_label", true);
    top->add(make_spacer());
    Label* level =
        top->add(make_label(format_text("%.1f", data ? data.catalogue()->difficulty_level(key) : 0.0), 20,
                            UiKit::INK, FontRole::Number));
    level->set_name("DiffLevel");

    const std::string stars = data ? data.catalogue()->difficulty_stars_text(key) : std::string();
    const std::string name = data ? data.catalogue()->difficulty_name(key) : key;
    col->add(make_label(format_text("%s  %s", stars, name), 13, UiKit::DIM));

    const BestRecord rec = data ? data.records()->best_of(key) : BestRecord{};
    std::unique_ptr<Label> third;
    if (rec.score > 0) {
        const std::string rank = rec.rank.empty() ? "D" : rec.rank;
        third = make_label(format_text("%s  %.2f%%", rank, rec.acc), 13, ResultFormat::rank_color(rank));
    } else {
        third = make_label(loc ? loc->t("common.not_played") : "common.not_played", 13, UiKit::DIM);
    }
    third->set_name("DiffRecord");
    third->set_autowrap_mode(AutowrapMode::Word);
    col->add(std::move(third));

    auto hit = std::make_unique<Button>();
    hit->set_name("DiffHit");
    hit->set_flat(true);
    hit->set_focus_mode(FocusMode::None);
    hit->set_default_cursor_shape(CursorShape::PointingHand);
    Button* b = holder->add(std::move(hit));
    b->pressed.connect(this, [this, key] { _select_difficulty(key); });

    // Styled now so the card shows its state from the first frame.
    const bool selected = key == _difficulty;
    panel->add_theme_stylebox_override("panel", diff_style(selected, _accent));
    key_label->add_theme_color_override("font_color", selected ? _accent : UiKit::MUTED);
    level->add_theme_color_override("font_color", selected ? UiKit::INK : UiKit::INK.with_alpha(0.7f));
    if (glyph) glyph->set_self_modulate(selected ? _accent.with_alpha(0.9f) : UiKit::MUTED.with_alpha(0.7f));
    return holder;
}

void MenuScreen::_retint_difficulties() {
    if (!_diff_row) return;
    for (int i = 0; i < _diff_row->child_count(); ++i) {
        Node* card = _diff_row->child(i);
        const bool selected = card->get_meta("diff_key").as_string() == _difficulty;
        card->walk([&](Node& n) {
            if (auto* panel = n.as<PanelContainer>(); panel && n.name() == "DiffPanel") {
                panel->add_theme_stylebox_override("panel", diff_style(selected, _accent));
            } else if (n.has_meta("diff_glyph")) {
                if (auto* g = n.as<TextureRect>())
                    g->set_self_modulate(selected ? _accent.with_alpha(0.9f) : UiKit::MUTED.with_alpha(0.7f));
            } else if (n.has_meta("diff_label")) {
                if (auto* l = n.as<Label>())
                    l->add_theme_color_override("font_color", selected ? _accent : UiKit::MUTED);
            }
        });
    }
}

// ---- best record ----

void MenuScreen::_refresh_best() {
    if (!_best_panel) return;
    while (_best_panel->child_count() > 0) discard_later(_best_panel->child(0));
    auto style = flat(Color(1, 1, 1, 0.028f), Color(1, 1, 1, 0.08f), 8);
    style->set_content_margin(SIDE_LEFT, 16);
    style->set_content_margin(SIDE_RIGHT, 16);
    style->set_content_margin(SIDE_TOP, 10);
    style->set_content_margin(SIDE_BOTTOM, 10);
    _best_panel->add_theme_stylebox_override("panel", style);
    const GameDataParts& data = _data;
    const Locale* loc = Locale::get();
    const BestRecord rec = data ? data.records()->best_of(_difficulty) : BestRecord{};
    auto tr = [loc](const char* key) { return loc ? loc->t(key) : std::string(key); };

    auto* row = _best_panel->make_child<HBoxContainer>("BestRow");
    row->set_mouse_filter(MouseFilter::Ignore);
    auto* left = row->make_child<VBoxContainer>("BestLeft");
    left->add_theme_constant_override("separation", 2);
    left->set_h_size_flags(SIZE_EXPAND_FILL);
    left->set_mouse_filter(MouseFilter::Ignore);
    Label* caption = left->add(make_label(tr("menu.best"), 12, _accent, FontRole::Label));
    caption->set_name("BestCaption");
    std::unique_ptr<Label> right;
    if (rec.score <= 0) {
        left->add(make_label(tr("common.not_played"), 20, UiKit::INK))->set_name("BestMain");
        left->add(make_label(tr("menu.play_hint"), 13, UiKit::DIM))->set_name("BestHint");
        right = make_label("--", 44, Color(1, 1, 1, 0.16f), FontRole::Number);
    } else {
        left->add(make_label(ResultFormat::format_score(static_cast<double>(rec.score)) + "   " +
                                 ResultFormat::format_acc(rec.acc),
                             24, UiKit::INK, FontRole::Number))
            ->set_name("BestMain");
        auto* badges = left->make_child<HBoxContainer>("BestBadges");
        badges->add_theme_constant_override("separation", 10);
        badges->set_mouse_filter(MouseFilter::Ignore);
        if (rec.ap)
            badges->add(make_label("AP", 13, UiKit::CYAN, FontRole::Label))->set_name("BestBadge");
        else if (rec.fc)
            badges->add(make_label("FC", 13, UiKit::PURPLE, FontRole::Label))->set_name("BestBadge");
        badges->add(
            make_label(format_text("MAX COMBO %d", rec.max_combo), 13, UiKit::MUTED, FontRole::Label));
        const std::string rank = rec.rank.empty() ? "D" : rec.rank;
        right = make_label(rank, 48, ResultFormat::rank_color(rank), FontRole::Number);
    }
    right->set_name("BestRight");
    right->set_v_size_flags(SIZE_SHRINK_CENTER);
    row->add(std::move(right));
}

}  // namespace qv
