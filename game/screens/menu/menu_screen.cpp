/*
 * Builds the menu in code the first time the screen enters the tree, then keeps its texts and its
 * layout up to date. The builders hand each node to the tree and keep raw pointers to the ones
 * that change; _sync_archive, _refresh_song_texts and _apply_mobile_menu later write through those
 * pointers. The catalogue's selection is first reduced to _difficulty and _accent, and the labels
 * and colours are derived from these two, so both must be set before a block is built. The blocks
 * come first, then the theme, then the layout, and last the subscriptions, whose handlers need
 * finished nodes. Data, UiKit and Locale may each be absent; the code then falls back to plain
 * widgets and fixed texts.
 */
#include "game/screens/menu/menu_screen.h"

#include <algorithm>
#include <cmath>

#include "game/data/difficulty_chart.h"
#include "game/data/result_format.h"
#include "game/screens/menu/menu_screen_parts.h"
#include "game/screens/menu/star_map.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/services/tutorial_service.h"
#include "game/ui_kit/quorvale_background.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/scene/scene_tree.h"
#include "platform/scene/tween.h"
#include "platform/ui/box_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/label.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

using namespace menu_parts;

// Only stores what it is given; no node exists until build() runs on entering the tree. The field
// pointer is borrowed and is not deleted here.
MenuScreen::MenuScreen(GameDataParts data, FieldContext* field)
    : Control("MenuScreen"), _data(std::move(data)), _field_context(field) {
    set_mouse_filter(MouseFilter::Pass);
}

MenuScreen::~MenuScreen() = default;

void MenuScreen::_enter_tree() {
    Control::_enter_tree();
    // A node can enter the tree more than once. Without the flag a second entry would add a second
    // set of blocks and connect the signals twice.
    if (!_built) build();
}

void MenuScreen::build() {
    _built = true;
    const GameDataParts& data = _data;
    Locale* loc = Locale::get();
    // Fill the host; the selection and accent of the moment
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The stored selection may name a difficulty that the current chart lacks, so the name is
    // checked against the chart and replaced by the fallback before any label or card uses it.
    _difficulty = data ? data.catalogue()->selected_difficulty() : std::string(FALLBACK_DIFFICULTY);
    if (!data || !data.catalogue()->chart().difficulty(_difficulty))
        _difficulty = std::string(FALLBACK_DIFFICULTY);
    _accent = data ? data.catalogue()->song_accent() : UiKit::CYAN;
    // Height relative to 1080, limited to 0.55..1: 720 gives 0.667, while 540 would give 0.5 and
    // is raised to 0.55. A taller window leaves the factor at 1.
    _k = std::clamp(size().y / 1080.0f, 0.55f, 1.0f);
    // On entering the tree the control may not have been laid out yet, so its height can still be
    // 0. The kit's visible size then stands in; without a kit the factor stays at the lower limit
    // of 0.55.
    if (size().y <= 1.0f)
        if (const UiKit* kit = UiKit::get()) _k = std::clamp(kit->visible_size().y / 1080.0f, 0.55f, 1.0f);

    // The backdrop, below everything
    auto bg = std::make_unique<QuorvaleBackground>(_data);
    bg->menu_mode = true;
    bg->accent = _accent;
    bg->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    bg->set_mouse_filter(MouseFilter::Ignore);
    // The tree takes over ownership here and _bg is only a pointer into it. The same holds for the
    // other nodes added in this file, so these members must never be deleted by hand.
    _bg = add(std::move(bg));

    // The star map over the whole screen
    auto map = std::make_unique<StarMap>(_data);
    // Set before the signal is connected below, so giving the map its first selection cannot come
    // back through _on_sector_selected while the other blocks do not exist yet.
    map->set_selected(data ? data.catalogue()->selected_song() : 0, false);
    map->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    map->sector_selected.connect(this, [this](int i) { _on_sector_selected(i); });
    _star_map = add(std::move(map));

    // The blocks, later ones drawn above earlier ones
    _build_logo();
    _build_top_actions();
    _build_song_card();
    _build_sector_rail();
    _build_footer();

    // 5.-6. the theme, then the layout (once more at the end of the frame, when sizes are known)
    _apply_song_theme(false);
    _apply_mobile_menu();
    // Each run works from the current size, so it does no harm that a resize, the deferred call
    // and the window notification may all ask for the layout in the same frame.
    resized.connect(this, [this] { _apply_mobile_menu(); });
    call_deferred([this] { _apply_mobile_menu(); });

    // Subscriptions
    if (data) {
        data.catalogue()->song_changed.connect(this, [this](int i) { _on_song_changed(i); });
        data.settings()->settings_changed.connect(this, [this](SettingKey) { _on_settings_changed(); });
    }
    if (loc) loc->language_changed.connect(this, [this](const std::string& c) { _on_language_changed(c); });
    if (TutorialService* tut = TutorialService::get())
        tut->prompt_required.connect(this, [this] { _on_tutorial_prompt_required(); });

    // 8.-9. intro, focus, music, then the delayed warm-ups
    _play_intro();
    start_btn_focus();
    if (AudioDirector* audio = AudioDirector::get()) audio->start_menu_music();
    after(0.35, [this] { _warm_settings(); });
    after(1.5, [this] { _consume_pending_prompt(); });
}

void MenuScreen::start_btn_focus() {
    // Never under the interactive tutorial: a key meant for it must not reach Start.
    if (_tutorial_run) return;
    // Focus is taken only while the button is in the tree; a call that comes before the build
    // finds a null pointer and does nothing.
    if (_start_btn && _start_btn->is_inside_tree()) _start_btn->grab_focus();
}

void MenuScreen::_notification(int what) {
    // The notification can arrive before the screen is built, when there is nothing to lay out
    // yet.
    if (what == NOTIFICATION_WM_SIZE_CHANGED && _built) _apply_mobile_menu();
}

void MenuScreen::discard_later(Node* node) {
    // A node without a parent is left alone: ownership is taken from the parent, so without one
    // there is nothing to take over.
    if (!node || !node->parent()) return;
    std::unique_ptr<Node> owned = node->parent()->remove_child(node);
    if (!owned) return;
    // Holding the node here keeps it alive until the current call stack has unwound, so a button
    // may discard itself, or a control around it, from its own press handler.
    _discarded.push_back(std::move(owned));
    // One deferred call empties the whole list. Three nodes discarded in one handler queue it
    // once, and the flag is cleared when it runs so that the next discard queues it again.
    if (_discard_queued) return;
    _discard_queued = true;
    call_deferred([this] {
        _discard_queued = false;
        _discarded.clear();
    });
}

// ---- logo block ----

void MenuScreen::_build_logo() {
    UiKit* kit = UiKit::get();
    Locale* loc = Locale::get();
    auto col = std::make_unique<VBoxContainer>("LogoBlock");
    col->add_theme_constant_override("separation", 2);
    col->set_position({LOGO_X, LOGO_Y});
    col->set_mouse_filter(MouseFilter::Ignore);
    _logo_block = add(std::move(col));

    auto* tag = _logo_block->make_child<HBoxContainer>("TagRow");
    tag->add_theme_constant_override("separation", 8);
    tag->set_mouse_filter(MouseFilter::Ignore);
    // Without a kit there is no icon and _tag_badge stays null, so code that tints the badge has
    // to check it.
    if (kit) _tag_badge = tag->add(kit->icon_rect("musical-notes", 18, _accent));
    _tag_rule = tag->add(std::make_unique<ColorRect>(_accent));
    _tag_rule->set_custom_minimum_size({34, 2});
    _tag_rule->set_v_size_flags(SIZE_SHRINK_CENTER);
    _tag_text = tag->add(make_label("DYNAMIC JUDGMENT LINE · RHYTHM", 13, _accent, FontRole::Label));

    // The brand keeps its own cyan-to-magenta gradient: it never follows the accent.
    _brand_label =
        _logo_block->add(kit ? kit->gradient_label("Quorvale", BRAND_SIZE) : std::make_unique<Label>("Quorvale"));
    _brand_label->set_name("Brand");
    _brand_label->add_theme_color_override("font_shadow_color", UiKit::CYAN.with_alpha(0.28f));
    if (loc) loc->bind_label(_brand_label, "menu.brand");

    auto* tag_row = _logo_block->make_child<HBoxContainer>("TaglineRow");
    tag_row->add_theme_constant_override("separation", 10);
    tag_row->set_mouse_filter(MouseFilter::Ignore);
    auto* rule = tag_row->add(std::make_unique<ColorRect>(_accent.with_alpha(0.8f)));
    rule->set_custom_minimum_size({22, 2});
    rule->set_v_size_flags(SIZE_SHRINK_CENTER);
    Label* tagline = tag_row->add(make_label("", 18, UiKit::MUTED));
    if (loc) loc->bind_label(tagline, "menu.tagline");

    _logo_block->add(make_gap(12));
    auto* arch = _logo_block->make_child<HBoxContainer>("ArchiveRow");
    arch->add_theme_constant_override("separation", 12);
    arch->set_mouse_filter(MouseFilter::Ignore);
    _archive_caption = arch->add(make_label("STELLAR ARCHIVE", 13, _accent, FontRole::Label));
    _archive_label = arch->add(make_label("00 / 01 CLEARED", 13, UiKit::MUTED, FontRole::Number));

    auto* track = _logo_block->add(std::make_unique<ColorRect>(Color(1, 1, 1, 0.08f)));
    track->set_name("ArchiveTrack");
    track->set_custom_minimum_size({ARCHIVE_WIDTH, 2});
    track->set_h_size_flags(SIZE_SHRINK_BEGIN);
    // The fill is a child of the track and gets no size here; _sync_archive gives it its width,
    // which is why that call ends this builder.
    _archive_fill = track->add(std::make_unique<ColorRect>(_accent));
    _archive_fill->set_name("ArchiveFill");
    _archive_fill->set_mouse_filter(MouseFilter::Ignore);
    _sync_archive();
}

void MenuScreen::_sync_archive() {
    const GameDataParts& data = _data;
    // At least 1, so an empty catalogue does not divide by zero; it reads "00 / 01 CLEARED" when
    // nothing is cleared.
    const int total = std::max(data ? data.catalogue()->song_count() : 0, 1);
    const int cleared = data ? data.records()->cleared_song_count() : 0;
    // The clamp keeps the bar inside its track even if more songs are cleared than the catalogue
    // lists. With 3 of 12 cleared the fraction is 0.25 and the fill is 302 * 0.25 = 75.5 px wide.
    const float fraction = std::clamp(static_cast<float>(cleared) / static_cast<float>(total), 0.0f, 1.0f);
    if (_archive_fill) {
        _archive_fill->set_position({0, 0});
        _archive_fill->set_size({ARCHIVE_WIDTH * fraction, 2});
        _archive_fill->set_color(_accent);
    }
    if (_archive_label) _archive_label->set_text(format_text("%02d / %02d CLEARED", cleared, total));
}

// ---- top actions ----

void MenuScreen::_build_top_actions() {
    UiKit* kit = UiKit::get();
    Locale* loc = Locale::get();
    const GameDataParts& data = _data;
    auto row = std::make_unique<HBoxContainer>("TopActions");
    // Anchored to both side edges with 76 px margins, so the row follows the window's width, while
    // the End alignment below keeps its contents at the right.
    row->set_anchor(SIDE_LEFT, 0);
    row->set_anchor(SIDE_RIGHT, 1);
    row->set_offsets(76, 48, -76, 96);
    row->set_alignment(BoxAlignment::End);
    row->add_theme_constant_override("separation", 10);
    row->set_mouse_filter(MouseFilter::Ignore);
    _top_row = add(std::move(row));

    auto badge = std::make_unique<PanelContainer>();
    badge->set_name("ModeBadge");
    badge->set_v_size_flags(SIZE_SHRINK_CENTER);
    badge->set_mouse_filter(MouseFilter::Ignore);
    _mode_badge = _top_row->add(std::move(badge));
    _mode_badge_label = _mode_badge->add(
        make_label("●  " + (data ? data.device()->platform_label() : std::string("DESKTOP · KEYBOARD")), 14,
                   _accent, FontRole::Label));

    // An entry with a method opens something inside this screen. A null method marks the quit
    // entry, which only emits quit_requested and leaves the decision to whoever listens.
    struct Action {
        const char* key;
        void (MenuScreen::*fn)();
    };
    static constexpr Action ACTIONS[] = {{"menu.tutorial", &MenuScreen::_open_tutorial},
                                         {"menu.settings", &MenuScreen::_open_settings},
                                         {"menu.credits", &MenuScreen::_open_credits},
                                         {"menu.quit", nullptr}};
    for (const Action& a : ACTIONS) {
        std::unique_ptr<QuorvaleButton> b =
            kit ? kit->button(a.key, "ghost", 40, 18) : std::make_unique<QuorvaleButton>(a.key, "ghost");
        b->set_v_size_flags(SIZE_SHRINK_CENTER);
        QuorvaleButton* btn = _top_row->add(std::move(b));
        // The locale key doubles as the node name, so a lookup by name does not depend on the
        // language.
        btn->set_name(a.key);
        if (loc) loc->bind_button(btn, a.key);
        if (a.fn) {
            auto fn = a.fn;
            btn->pressed.connect(this, [this, fn] { (this->*fn)(); });
        } else {
            btn->pressed.connect(this, [this] { quit_requested.emit(); });
        }
        // Kept as weak references, so code that walks the list must expect a button that no longer
        // exists, as _even_top_buttons does.
        _top_buttons.emplace_back(btn);
    }
    // Runs after the loop because the heights can only be compared once each button has its
    // translated text.
    _even_top_buttons();
}

// One row, one height. A text that takes a few letters from the fallback font (Vietnamese marks) gets
// that font's taller line, so its button would stand out of the row beside buttons whose texts the
// interface font draws whole; every button takes the tallest one's height, at least the row's 40 px.
void MenuScreen::_even_top_buttons() {
    constexpr Vec2 LEAST = {84, 40};
    float tallest = LEAST.y;
    for (const WeakRef<QuorvaleButton>& ref : _top_buttons) {
        QuorvaleButton* b = ref.get();
        if (!b) continue;
        // The minimum is reset before measuring. Otherwise the height set by an earlier pass would
        // count as the button's own need: a row once raised to 46 px would stay there after a
        // change to texts that need only 40.
        b->set_custom_minimum_size(LEAST);
        tallest = std::max(tallest, b->get_combined_minimum_size().y);
    }
    // A second pass is needed because the tallest height is known only after the last button has
    // been measured.
    for (const WeakRef<QuorvaleButton>& ref : _top_buttons)
        if (QuorvaleButton* b = ref.get()) b->set_custom_minimum_size({LEAST.x, tallest});
}

// ---- song card ----

void MenuScreen::_build_song_card() {
    UiKit* kit = UiKit::get();
    Locale* loc = Locale::get();
    auto card = std::make_unique<PanelContainer>();
    card->set_name("SongCard");
    // Both side anchors sit on the right edge, so the offsets -712 and -76 fix the width at 636
    // px. Top and bottom are anchored to opposite edges, so the height follows the window: at 1080
    // px and _k = 1 the card runs from 142 to 946.
    card->set_anchor(SIDE_LEFT, 1);
    card->set_anchor(SIDE_RIGHT, 1);
    card->set_anchor(SIDE_TOP, 0);
    card->set_anchor(SIDE_BOTTOM, 1);
    card->set_offsets(-712, 142 * _k, -76, -134 * _k);
    card->set_mouse_filter(MouseFilter::Stop);         // presses on the card never reach the map
    card->set_grow_direction_h(GrowDirection::Begin);  // content wider than the card grows it leftwards
    _card = add(std::move(card));

    auto* col = _card->make_child<VBoxContainer>("CardColumn");
    col->add_theme_constant_override("separation", 9);

    _card_topline = col->add(std::make_unique<ColorRect>(_accent));
    _card_topline->set_name("CardTopline");
    _card_topline->set_custom_minimum_size({0, 2});

    auto* head = col->make_child<HBoxContainer>("HeadRow");
    head->add_theme_constant_override("separation", 8);
    _sector_label = head->add(make_label("", 15, _accent, FontRole::Label));
    head->add(make_spacer());
    // The helper captures the locals by reference and is used only inside this function. The press
    // handler outlives the function, so it copies dir and holds no reference to those locals.
    auto make_step = [&](const char* text, const char* tip_key, int dir) {
        std::unique_ptr<QuorvaleButton> b =
            kit ? kit->button(text, "icon", 32, 20) : std::make_unique<QuorvaleButton>(text, "icon");
        b->set_custom_minimum_size({38, 32});
        b->set_v_size_flags(SIZE_SHRINK_CENTER);
        QuorvaleButton* btn = head->add(std::move(b));
        if (kit) kit->bind_tip(btn, loc ? loc->t(tip_key) : std::string(tip_key), tip_key);
        btn->pressed.connect(this, [this, dir] { _step_song(dir); });
        return btn;
    };
    _prev_btn = make_step("‹", "menu.prev_tip", -1);
    _prev_btn->set_name("PrevSong");
    _song_index_label = head->add(make_label("01 / 01", 15, UiKit::MUTED, FontRole::Number));
    // The minimum width keeps the two arrows from shifting when the digits change, as long as the
    // text fits into 58 px.
    _song_index_label->set_custom_minimum_size({58, 0});
    _song_index_label->set_horizontal_alignment(HorizontalAlignment::Center);
    _song_index_label->set_vertical_alignment(VerticalAlignment::Center);
    _next_btn = make_step("›", "menu.next_tip", 1);
    _next_btn->set_name("NextSong");

    const std::string brand = loc ? loc->t("menu.brand") : std::string("menu.brand");
    // The brand is a placeholder. _refresh_song_texts replaces it only when the catalogue has a
    // song, so with an empty catalogue it stays.
    _title_label = col->add(kit ? kit->gradient_label(brand, 54, Color(1, 1, 1, 1), _accent)
                                : std::make_unique<Label>(brand));
    _title_label->set_name("SongTitle");
    _title_label->set_clip_text(true);
    _title_label->set_text_overrun_behavior(OverrunBehavior::TrimEllipsis);
    _title_label->add_theme_color_override("font_shadow_color", _accent.with_alpha(0.22f));

    auto* sub = col->make_child<HBoxContainer>("SubtitleRow");
    sub->add_theme_constant_override("separation", 12);
    _subtitle_label = sub->add(make_label("", 18, UiKit::MUTED));
    _artist_label = sub->add(make_label("", 16, _accent));
    sub->add(make_spacer());
    _preview_label = sub->add(make_label("●  PREVIEW", 12, _accent, FontRole::Label));
    _preview_label->set_v_size_flags(SIZE_SHRINK_CENTER);

    _tagline_label = col->add(make_label("", 16, UiKit::DIM));
    _tagline_label->set_name("Tagline");
    _tagline_label->set_autowrap_mode(AutowrapMode::Word);
    // The minimum height keeps the rows below in place when a song has a short tagline or none.
    _tagline_label->set_custom_minimum_size({0, 34});

    col->add(make_rule(0.1f));

    auto* stats = col->make_child<HBoxContainer>("StatsRow");
    stats->add_theme_constant_override("separation", 18);
    // Returns the value label, which the caller keeps for later updates; the caption below it is
    // fixed and also names the block. The "--" stays until _refresh_song_texts runs with data.
    auto stat = [&](const char* caption) {
        auto* block = stats->make_child<VBoxContainer>(caption);
        block->add_theme_constant_override("separation", 0);
        Label* value = block->add(make_label("--", 26, UiKit::INK, FontRole::Number));
        block->add(make_label(caption, 11, UiKit::DIM, FontRole::Label));
        return value;
    };
    auto divider = [&] {
        auto* d = stats->add(std::make_unique<ColorRect>(Color(1, 1, 1, 0.1f)));
        d->set_custom_minimum_size({1, 30});
        d->set_v_size_flags(SIZE_SHRINK_CENTER);
    };
    _bpm_value = stat("BPM");
    divider();
    _length_value = stat("LENGTH");
    divider();
    _notes_value = stat("NOTES");
    stats->add(make_spacer());
    auto* level_col = stats->make_child<VBoxContainer>("LevelColumn");
    level_col->add_theme_constant_override("separation", 0);
    _diff_level_label = level_col->add(make_label("Lv 0.0", 24, _accent, FontRole::Number));
    _diff_stars_label = level_col->add(make_label("", 14, _accent));
    Label* sel_caption = level_col->add(make_label("SELECTED LEVEL", 11, UiKit::DIM, FontRole::Label));
    for (Label* l : {_diff_level_label, _diff_stars_label, sel_caption})
        l->set_horizontal_alignment(HorizontalAlignment::Right);

    col->add(make_rule(0.06f));

    auto* dhead = col->make_child<HBoxContainer>("DifficultyHead");
    // Not bound to the locale like the caption beside it, because _refresh_song_texts overwrites
    // it with a text that includes the tier. A language change therefore has to go through that
    // method.
    _diff_head_label = dhead->add(
        make_label(loc ? loc->t("menu.difficulty") : "menu.difficulty", 14, UiKit::MUTED, FontRole::Label));
    dhead->add(make_spacer());
    Label* sw = dhead->add(make_label("", 12, UiKit::DIM, FontRole::Label));
    if (loc) loc->bind_label(sw, "menu.switch");

    auto row = std::make_unique<HBoxContainer>("DifficultyRow");
    row->add_theme_constant_override("separation", 8);
    // The row and the best panel below are left empty here; this function only fixes their place
    // in the column.
    _diff_row = col->add(std::move(row));

    auto best = std::make_unique<PanelContainer>();
    best->set_name("BestPanel");
    best->set_custom_minimum_size({0, 96});
    _best_panel = col->add(std::move(best));

    auto* grow = col->add(make_spacer());
    // Takes the height left over in the column, which pushes Start and its hint to the bottom of
    // the tall desktop card. In the touch layout the card is only as high as it needs to be, so
    // the spacer has next to nothing to fill.
    grow->set_v_size_flags(SIZE_EXPAND_FILL);

    std::unique_ptr<QuorvaleButton> start = kit ? kit->button("menu.start", "primary", 66, 24)
                                                : std::make_unique<QuorvaleButton>("menu.start", "primary");
    start->set_custom_minimum_size({0, 66});
    _start_btn = col->add(std::move(start));
    _start_btn->set_name("Start");
    if (loc) loc->bind_button(_start_btn, "menu.start");
    _start_btn->pressed.connect(this, [this] { _start(); });

    Label* hint = col->add(make_label("", 13, UiKit::DIM));
    hint->set_name("StartHint");
    hint->set_horizontal_alignment(HorizontalAlignment::Center);
    if (loc) loc->bind_label(hint, loc->ui_key("menu.start_hint"));
}

// ---- song texts ----

std::string MenuScreen::_chapter_headline() const {
    // Returns the bare sector label unless the content is Chinese and the intro text holds a "//";
    // then the part after the first "//" is added behind a dot. Without data the result is empty.
    const GameDataParts& data = _data;
    if (!data) return {};
    std::string label = data.catalogue()->sector_label();
    const Locale* loc = Locale::get();
    if (!loc || !loc->is_chinese_content()) return label;
    const std::string intro = data.catalogue()->intro_text();
    const size_t cut = intro.find("//");
    if (cut == std::string::npos) return label;
    const size_t start = cut + 2;
    const size_t end = intro.find("//", start);
    // The part ends at the next "//" or, without one, at the end of the text. With the intro "a//
    // b //c", start is 3 and end is 6, the part is " b ", and trimming leaves "b".
    std::string piece = intro.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Only ASCII blanks are trimmed. Bytes of multi-byte UTF-8 characters are 0x80 or higher and
    // never match, so the trimming cannot cut a Chinese character apart.
    const auto blank = [](unsigned char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; };
    while (!piece.empty() && blank(static_cast<unsigned char>(piece.front()))) piece.erase(piece.begin());
    while (!piece.empty() && blank(static_cast<unsigned char>(piece.back()))) piece.pop_back();
    return label + "  ·  " + piece;
}

void MenuScreen::_refresh_song_texts() {
    const GameDataParts& data = _data;
    const Locale* loc = Locale::get();
    UiKit* kit = UiKit::get();
    // One label is checked for the whole card, since _build_song_card creates the others used here
    // in the same run. _difficulty and _accent are read as they stand, so a caller must bring both
    // up to date for the selected song first.
    if (!data || !_title_label) return;
    _sector_label->set_text(_chapter_headline());
    // The selection counts from 0 and the display from 1: the first of twelve songs reads "01 /
    // 12".
    _song_index_label->set_text(format_text("%02d / %02d", data.catalogue()->selected_song() + 1,
                                            std::max(data.catalogue()->song_count(), 1)));
    if (data.catalogue()->song_count() > 0) _title_label->set_text(data.catalogue()->song_title());
    // The gradient and the shadow were built with the accent of an earlier moment, so they are set
    // again along with the text; otherwise the title would keep the previous song's colour.
    if (kit) kit->apply_text_material(_title_label, Color(1, 1, 1, 1), _accent);
    _title_label->add_theme_color_override("font_shadow_color", _accent.with_alpha(0.22f));
    _subtitle_label->set_text(loc ? loc->song_subtitle(data.catalogue()->chart())
                                  : data.catalogue()->song_subtitle());
    _artist_label->set_text(data.catalogue()->artist());
    _artist_label->add_theme_color_override("font_color", _accent);
    _tagline_label->set_text(loc ? loc->song_tagline(data.catalogue()->chart())
                                 : data.catalogue()->tagline());
    _bpm_value->set_text(format_text("%d", data.catalogue()->song_bpm()));
    _length_value->set_text(ResultFormat::format_length(data.catalogue()->song_duration()));
    _notes_value->set_text(format_text("%d", data.catalogue()->difficulty_note_count(_difficulty)));
    const std::string tier = data.catalogue()->tier_label();
    _diff_head_label->set_text(loc ? loc->t("menu.difficulty_format", tier) : tier);
    _diff_level_label->set_text(format_text("Lv %.1f", data.catalogue()->difficulty_level(_difficulty)));
    _diff_level_label->add_theme_color_override("font_color", _accent);
    _diff_stars_label->set_text(data.catalogue()->difficulty_stars_text(_difficulty));
    _diff_stars_label->add_theme_color_override("font_color", _accent);
    _preview_label->add_theme_color_override("font_color", _accent);
}

// ---- touch layout ----

void MenuScreen::_apply_mobile_menu() {
    // Desktop mode, or no data, restores the fixed card and returns; the rest is the touch layout.
    // Positions come from the current size and from unscaled minimum sizes, not from the last
    // result, so repeated runs do not add up. The order matters: the card's fit gives xc, and the
    // rail, the map and the logo are placed by xc.
    const GameDataParts& data = _data;
    if (!data || data.device()->is_desktop_mode()) {
        // The fixed places again: a card measured before its labels knew their width keeps a stale size.
        if (_card) _card->set_offsets(-712, 142 * _k, -76, -134 * _k);
        _sync_rail_fades();
        return;
    }
    const float w = size().x, h = size().y;
    // Before the first layout the height is still 0 and would give a meaningless fit; a later call
    // does the work.
    if (h <= 1.0f || !_card) return;
    // 1.-2. the card: narrower, detached from the bottom, shrunk to fit towards the right edge. It
    // starts where the top actions end, which sit a little higher than on desktop to leave a gap,
    // and ends above the footer's band, so no footer text runs under what it shows.
    if (_top_row) _top_row->set_offsets(76, 48 - TOUCH_ACTIONS_RAISE, -76, 96 - TOUCH_ACTIONS_RAISE);
    // 40 % of the width within limits: 1280 gives 512, 1000 is raised to 460, and 1920 is cut to
    // 636, the width of the desktop card.
    const float cw = std::clamp(0.4f * w, 460.0f, 636.0f);
    const float need = _card->get_combined_minimum_size().y;
    // With the bottom anchored to the top edge, both vertical offsets count from there, and the
    // card becomes exactly as high as its content needs instead of stretching with the window.
    _card->set_anchor(SIDE_BOTTOM, 0);
    _card->set_offsets(-(cw + 76.0f), 96.0f, -76.0f, 96.0f + need);
    // The scale that fits the needed height between the top actions and the footer. With h = 720
    // and need = 800 it is (720 - 96 - 50) / 800 = 0.7175. It never enlarges the card and stops at
    // 0.4.
    const float fit = std::clamp((h - 96.0f - TOUCH_CARD_BOTTOM) / std::max(need, 1.0f), 0.4f, 1.0f);
    // A card pop under way ends on the fit it started with; only a new fit cuts it short.
    Tween* pop = _card_tween.get();
    if (pop && pop->is_running() && fit != _card_fit) pop->kill();
    // Stored only after the comparison above, which needs the previous fit to tell whether a
    // running pop still aims at the right scale.
    _card_fit = fit;
    // The pivot is the top right corner, so shrinking keeps the right margin and the top edge in
    // place and frees room on the left for the rail and the map.
    _card->set_pivot_offset({_card->size().x, 0});  // its content may need more than cw
    if (!pop || !pop->is_running()) _card->set_scale({_card_fit, _card_fit});
    // 3.-4. the rail, lifted, ending short of the card's visible left edge
    const float lift = 170.0f * std::clamp(h / 1080.0f, 0.55f, 1.0f);
    // The visible left edge; a card whose content needs more than cw is as wide as its content.
    const float shown_w = std::max(cw, _card->get_combined_minimum_size().x);
    // Scaling towards the right moves the left edge inwards by the width that is lost. With w =
    // 1280, a shown width of 512 and a fit of 0.7175 the unscaled edge is 692, and xc = 692 + 512
    // * 0.2825, about 836.6.
    const float xc = (w - shown_w - 76.0f) + shown_w * (1.0f - _card_fit);
    if (_rail_scroll && _rail_head) {
        // The rail is 112 px high and its heading sits 4 px above it. At h = 720 the lift is about
        // 113, so the rail spans roughly 225 to 113 px above the bottom edge. The place goes
        // through these fields because the intro's slide is kept apart from it.
        _rail_top = -(lift + 112.0f);
        _rail_bottom = -lift;
        _place_rail_scroll();
        _rail_head->set_offset(SIDE_TOP, -(lift + 140.0f));
        _rail_head->set_offset(SIDE_BOTTOM, -(lift + 116.0f));
        // The rail ends 26 px before the card. If that would leave 200 px or less, the right edge
        // set earlier is kept rather than squeezing the rail further.
        if (xc - 26.0f > 200.0f) {
            _rail_scroll->set_offset(SIDE_RIGHT, xc - 26.0f);
            _rail_head->set_offset(SIDE_RIGHT, xc - 26.0f);
        }
    }
    // Fades and pads follow the rail
    _sync_rail_fades();
    _sync_rail_pads();
    // 6.-7. the map keeps clear of the rail and the card
    if (_star_map) {
        // 32 px above the rail's top, which is also 4 px above its heading, so the map's content
        // stays clear of both.
        _star_map->content_bottom_limit = h - lift - 112.0f - 32.0f;
        // How far the map's content would reach past the rail's right limit, or 0 if it ends
        // before it. With w = 1280 the reach is 696 + 54 = 750; an xc of 700 gives an inset of 750
        // - 674 = 76, an xc of 836 gives none.
        const float inset = std::max(0.0f, 1044.0f * (w / 1920.0f) + 54.0f - (xc - 26.0f));
        // The layout runs often, so a redraw is requested only when the inset really changes. An
        // exact comparison is enough, as equal inputs give an equal result.
        if (inset != _star_map->content_inset_right) {
            _star_map->content_inset_right = inset;
            _star_map->request_redraw();
        }
    }
    // The logo shrinks when the card comes close
    if (_logo_block) {
        const float logo_w = _logo_block->get_combined_minimum_size().x;
        // Leaves 40 px between logo and card. With xc = 400 and a logo 350 px wide, 284 px are
        // free and the scale is about 0.81; below 0.62 it shrinks no further.
        const float f = std::clamp((xc - 40.0f - LOGO_X) / std::max(logo_w, 1.0f), 0.62f, 1.0f);
        // Scaling from the top left corner keeps the logo at LOGO_X and LOGO_Y.
        _logo_block->set_pivot_offset({0, 0});
        _logo_block->set_scale({f, f});
    }
    // The footer's right group only where it fits beside the left one
    if (_footer_right && _footer_left) {
        const float lw = _footer_left->get_combined_minimum_size().x;
        const float rw = _footer_right->get_combined_minimum_size().x;
        // Both conditions must hold. At w = 1500 the two groups together may take up to 1500 - 152
        // - 16 = 1332 px; below 1460 the right group is hidden however short its texts are.
        _footer_right->set_visible(w >= 1460.0f && 16.0f + lw + rw <= w - 152.0f);
    }
}

}  // namespace qv
