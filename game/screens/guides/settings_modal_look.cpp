// The look page (theme swatches, font, note look, languages) and the other page's three cards.
#include "game/data/settings_table.h"
#include "game/screens/guides/settings_card.h"
#include "game/screens/guides/settings_modal.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "game/services/locale.h"
#include "game/ui_kit/quorvale_button.h"
#include "game/ui_kit/segment_control.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/button.h"
#include "platform/ui/grid_container.h"
#include "platform/ui/label.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {

// Side of the square swatch button. paint_swatch halves it for the corner radius, 38 / 2 = 19,
// which turns the square into a circle, so a new size here keeps the shape round.
constexpr float SWATCH_PX = 38.0f;

// The primary look brings a large caption of its own each time it is applied (entering the tree,
// a new accent); a grid of equal buttons keeps one size.
void keep_font_size(QuorvaleButton* b, int px) {
    b->set_meta("font_size", Variant(static_cast<int64_t>(px)));
    // Nothing is overridden until the button enters the tree, so call this before adding it, as
    // the language grid does. A button already inside would keep its old size until it next
    // entered.
    b->tree_entered.connect(b, [b, px] { b->add_theme_font_size_override("font_size", px); });
}

// Finds a key's place in SWATCHES by linear search. The -1 for an unknown key lets the look page
// tell a usable setting from one that no swatch answers to.
int swatch_index(std::string_view key) {
    for (size_t i = 0; i < SettingsModal::SWATCHES.size(); ++i)
        if (SettingsModal::SWATCHES[i].key == key) return static_cast<int>(i);
    return -1;
}

}  // namespace

// Builds the page from top to bottom, one _stack_row card per block, reading the current settings
// once for the initial selection. After that the controls write back through their own handlers.
// Without the kit, the locale or the game data the page stays empty.
void SettingsModal::_build_look_page(VBoxContainer* page) {
    if (!_kit || !_loc || !_data) return;
    const Locale& L = *_loc;
    // Theme swatches
    {
        const std::string& stored = _data.settings()->values().theme_color;
        // A stored key that matches no swatch falls back to the first one, in _swatch_key only;
        // the setting itself is left as it was. This must come before the loop, because
        // paint_swatch compares each swatch with _swatch_key.
        _swatch_key = swatch_index(stored) >= 0 ? stored : std::string(SWATCHES.front().key);
        auto row = std::make_unique<HBoxContainer>("Swatches");
        row->add_theme_constant_override("separation", 14);
        for (int i = 0; i < static_cast<int>(SWATCHES.size()); ++i) {
            auto* b = row->make_child<Button>();
            b->set_name(std::string("Swatch_") + std::to_string(i));
            b->set_custom_minimum_size({SWATCH_PX, SWATCH_PX});
            b->set_focus_mode(FocusMode::None);
            b->set_default_cursor_shape(CursorShape::PointingHand);
            b->set_v_size_flags(SIZE_SHRINK_CENTER);
            b->add_theme_font_size_override("font_size", 17);
            _kit->bind_tip(b, L.theme_name(SWATCHES[static_cast<size_t>(i)].key));
            // The index is captured by value, so each button keeps its own after the loop has
            // moved on.
            b->pressed.connect(this, [this, i] { press_swatch(i); });
            // Filed before painting, since paint_swatch has only the index to find its button by.
            // The row owns the button; this is a weak reference.
            _swatches[static_cast<size_t>(i)] = WeakRef<Button>(b);
            paint_swatch(i);
        }
        page->add(
            _stack_row(L.t("settings.theme"), L.t("settings.theme_desc"), std::move(row), "medal", true));
    }
    // Interface font, with its preview
    {
        auto col = std::make_unique<VBoxContainer>("FontCol");
        col->add_theme_constant_override("separation", 10);
        // Each font family is both the caption and the stored value, so a family added to the
        // table's choices appears here with no other change.
        std::vector<std::pair<std::string, Variant>> fonts;
        for (const Variant& family : SettingsTable::row(SettingKey::UiFont).choices)
            fonts.emplace_back(family.as_string(), family);
        col->add(_segment(std::move(fonts), SettingKey::UiFont, Variant(_data.settings()->values().ui_font)));
        auto* preview = col->add(_kit->label(FONT_PREVIEW, 20, UiKit::INK));
        _font_preview = WeakRef<Label>(preview);
        page->add(
            _stack_row(L.t("settings.font"), L.t("settings.font_desc"), std::move(col), "laurels", true));
    }
    // Note decoration, with its hint
    {
        auto col = std::make_unique<VBoxContainer>("StyleCol");
        col->add_theme_constant_override("separation", 10);
        const NoteStyle style = _data.settings()->values().note_style;
        // Built by hand rather than with _segment, because its handler must also update the hint,
        // not just save the value.
        auto seg = std::make_unique<SegmentControl>();
        seg->setup({{L.style_name(NoteStyle::Minimal), choice_value(NoteStyle::Minimal)},
                    {L.style_name(NoteStyle::Standard), choice_value(NoteStyle::Standard)},
                    {L.style_name(NoteStyle::Ornate), choice_value(NoteStyle::Ornate)}},
                   choice_value(style));
        auto* hint = col->add(_kit->label(L.t(style_hint_key(style)), 14, UiKit::MUTED));
        hint->set_autowrap_mode(AutowrapMode::WordSmart);
        _style_hint = WeakRef<Label>(hint);
        // Saves the choice, then rewrites the hint in place and pops it. The value is cast
        // straight back to NoteStyle, so the options must carry the enum's own integer. A hint
        // label that is gone is skipped.
        seg->changed.connect(this, [this](const Variant& v) {
            _data.settings()->set_setting(SettingKey::NoteStyle, v);
            if (Label* h = _style_hint.get(); h && _loc) {
                h->set_text(_loc->t(style_hint_key(static_cast<NoteStyle>(v.as_int()))));
                _pop(h);
            }
        });
        // The hint was added first, so inserting at index 0 puts the segment above it.
        col->add_child_at(std::move(seg), 0);
        page->add(_stack_row(L.t("settings.note_style"), L.t("settings.note_style_desc"), std::move(col),
                             "musical-notes", true));
    }
    // Note shape
    page->add(_stack_row(L.t("settings.note_shape"), L.t("settings.note_shape_desc"),
                         _segment({{L.shape_name(NoteShape::Circle), choice_value(NoteShape::Circle)},
                                   {L.shape_name(NoteShape::Square), choice_value(NoteShape::Square)},
                                   {L.shape_name(NoteShape::Star), choice_value(NoteShape::Star)}},
                                  SettingKey::NoteShape, choice_value(_data.settings()->note_shape())),
                         "circle", false));
    // Language grid
    {
        auto grid = std::make_unique<GridContainer>("Languages");
        grid->set_columns(4);
        grid->add_theme_constant_override("h_separation", 10);
        grid->add_theme_constant_override("v_separation", 10);
        for (const LanguageEntry& e : Locale::LANGS) {
            // Decided once, while the page is built; the press handler below restyles no button
            // itself.
            const bool current = e.code == L.code();
            auto b = _kit->button(e.native, current ? "primary" : "ghost", 44, 16);
            b->set_accent(_accent);
            keep_font_size(b.get(), 16);  // the current language is marked by its fill, not a bigger name
            b->set_h_size_flags(SIZE_EXPAND_FILL);
            b->set_name(std::string("Lang_") + std::string(e.code));
            // The handler owns its copy of the code. Pressing the language already in use returns
            // before the sound, so it is silent and changes nothing.
            b->pressed.connect(this, [this, code = std::string(e.code)] {
                if (!_loc || code == _loc->code()) return;
                if (AudioDirector* a = AudioDirector::get()) a->play_ui();
                _loc->set_language(code);
            });
            grid->add(std::move(b));
        }
        page->add(_stack_row(L.t("settings.language"), L.t("settings.language_desc"), std::move(grid),
                             "circle", true));
    }
}

// Restyles one swatch completely from its index and _swatch_key, and remembers nothing about its
// earlier look. After the key changes, call it for both the old and the new swatch. It does
// nothing when swatch() finds no button.
void SettingsModal::paint_swatch(int index) {
    Button* b = swatch(index);
    if (!b) return;
    const Swatch& s = SWATCHES[static_cast<size_t>(index)];
    const bool selected = s.key == _swatch_key;
    const bool follow = index == 0;  // the first swatch follows the song
    // A fill that cannot be parsed as a colour becomes the kit's cyan.
    const Color fill = Color::from_html(s.fill).value_or(UiKit::CYAN);
    // The first swatch shows its character whether or not it is chosen. The others show a tick
    // when chosen and are blank otherwise.
    std::string glyph;
    if (follow)
        glyph = _loc && _loc->is_chinese_content() ? "曲" : "A";
    else if (selected)
        glyph = "✓";
    b->set_text(glyph);
    // The faint white for unselected swatches is only seen on the first one, as the others have no
    // glyph then. Once selected, the first turns light blue and the others get a dark tick.
    const Color glyph_color = !selected ? Color(1, 1, 1, 0.25f)
                              : follow  ? Color::rgb8(0x7B, 0xE0, 0xFF)
                                        : Color::rgb8(0x0A, 0x12, 0x20);
    for (const char* c : {"font_color", "font_hover_color", "font_pressed_color", "font_hover_pressed_color"})
        b->add_theme_color_override(c, glyph_color);
    // Makes a new box on each call; active means hovered or pressed. A chosen swatch keeps its
    // white ring and glow in both cases and only its fill darkens. An unchosen one goes from a
    // border of 1 at 0.16 alpha to 2 at 0.55.
    auto make = [&](bool active) {
        auto st = std::make_shared<StyleBoxFlat>();
        st->bg_color = active ? fill.darkened(0.14f) : fill;
        st->set_corner_radius_all(static_cast<int>(SWATCH_PX / 2));
        if (selected) {
            st->border_color = Color(1, 1, 1, 1);
            st->set_border_width_all(3);
            st->shadow_color = fill.with_alpha(0.55f);
            st->shadow_size = 10;
        } else {
            st->border_color = Color(1, 1, 1, active ? 0.55f : 0.16f);
            st->set_border_width_all(active ? 2 : 1);
        }
        return st;
    };
    b->add_theme_stylebox_override("normal", make(false));
    b->add_theme_stylebox_override("hover", make(true));
    b->add_theme_stylebox_override("pressed", make(true));
    b->add_theme_stylebox_override("hover_pressed", make(true));
}

// Plays the click even when the pressed swatch is already chosen, but does nothing more in that
// case.
void SettingsModal::press_swatch(int index) {
    if (index < 0 || index >= static_cast<int>(SWATCHES.size())) return;
    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
    const std::string key(SWATCHES[static_cast<size_t>(index)].key);
    if (key == _swatch_key) return;
    // Must be read before _swatch_key is overwritten. With swatch 0 chosen and 1 pressed, previous
    // is 0; the key then becomes that of swatch 1, so repainting 0 removes its ring and repainting
    // 1 adds one.
    const int previous = swatch_index(_swatch_key);
    _swatch_key = key;
    if (_data) _data.settings()->set_setting(SettingKey::ThemeColor, Variant(key));
    paint_swatch(previous);
    paint_swatch(index);
    refresh_theme_chip();
    retint_panel();
    if (Button* b = swatch(index); b && b->is_inside_tree()) {
        // Centre the pivot first, or the swatch would grow from its corner. It jumps to 1.18 and
        // springs back to 1 in 0.36 seconds.
        b->set_pivot_offset(b->size() * 0.5f);
        b->set_scale({1.18f, 1.18f});
        Tween* tw = b->create_tween();
        tween_scale(*tw, b, Vec2{1, 1}, 0.36).set_trans(Trans::Back).set_ease(Ease::Out);
    }
}

// Creates only the empty host. rebuild_other_cards finds it through _other_host, so that reference
// has to be set before the call.
void SettingsModal::_build_other_page(VBoxContainer* page) {
    auto* host = page->make_child<VBoxContainer>("OtherCards");
    host->add_theme_constant_override("separation", 12);
    host->set_h_size_flags(SIZE_EXPAND_FILL);
    _other_host = WeakRef<VBoxContainer>(host);
    rebuild_other_cards();
}

// Replaces the whole set of cards with new ones made from the current locale, accent and age
// state, so it can be run again whenever one of these changes. If the host, kit or locale is
// absent, the existing cards stay.
void SettingsModal::rebuild_other_cards() {
    VBoxContainer* host = _other_host.get();
    if (!host || !_kit || !_loc) return;
    // A card whose own button asked for this rebuild is freed once the press has unwound.
    for (const auto& c : host->children()) {
        // Hidden at once because queue_free removes the card later; otherwise old and new cards
        // would show together until then.
        if (auto* ctl = c->as<Control>()) ctl->hide();
        c->queue_free();
    }
    const Locale& L = *_loc;
    struct CardSpec {
        std::string_view icon;
        std::string title, desc, button;
        int action;  // 0 tutorial, 1 age re-check, 2 legal
    };
    // For a minor, the protection notice goes on a line of its own above the usual hint.
    std::string age_desc = L.t("guardian.recheck_hint");
    if (age_state() == "minor") age_desc = L.t("guardian.protected_on") + "\n" + age_desc;
    const CardSpec cards[] = {
        {"musical-notes", L.t("settings.rewatch"), L.t("settings.rewatch_desc"), L.t("settings.rewatch"), 0},
        {"ring", L.t("guardian.recheck"), age_desc, L.t("guardian.recheck"), 1},
        {"laurels", "隐私政策与用户协议", "隐私政策、用户协议与适龄提示，随时可查。", "查看", 2},
    };
    for (const CardSpec& c : cards) {
        auto card = _card();
        auto* line = card->make_child<HBoxContainer>("Line");
        line->add_theme_constant_override("separation", 14);
        card->set_badge(line->add(_badge(c.icon)));
        line->add(_text_col(c.title, c.desc));
        auto btn = _kit->button(c.button, "normal", 38, 16);
        btn->set_accent(_accent);
        // The shared minimum width lines up the buttons of the cards, whatever the length of their
        // captions.
        btn->set_custom_minimum_size({138, 38});
        btn->set_v_size_flags(SIZE_SHRINK_CENTER);
        // The default branch takes any action other than 0 and 1, so a new action needs its own
        // case or its button will ask for the legal page.
        switch (c.action) {
            case 0:
                btn->pressed.connect(this, [this] { tutorial_requested.emit(); });
                break;
            case 1:
                btn->pressed.connect(this, [this] { age_recheck(); });
                break;
            default:
                btn->pressed.connect(this, [this] {
                    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
                    legal_requested.emit();
                });
                break;
        }
        line->add(std::move(btn));
        host->add(std::move(card));
    }
}

// Writes the age state to the local store and to the settings, and only then queues the rebuild,
// so the new cards are made after both writes. If one of the two is absent, the other is still
// written.
void SettingsModal::age_recheck() {
    if (AudioDirector* a = AudioDirector::get()) a->play_ui();
    if (LocalStore* store = LocalStore::get()) store->set_value("guardian", "age_state", Variant(""));
    if (_data) _data.settings()->set_setting(SettingKey::GuardianState, Variant(""));
    WeakRef<VBoxContainer> host = _other_host;
    // Deferred because this runs inside the press of a button on one of the cards to be replaced.
    // The host is held weakly, and the modal is not touched if the host has gone by the time the
    // call runs.
    call_deferred([this, host] {
        if (host.valid()) rebuild_other_cards();
    });
}

}  // namespace qv
