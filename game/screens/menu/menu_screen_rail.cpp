// The menu's sector rail: one tile per song along the bottom, re-styled in place on every selection
// or accent change and rebuilt only when the language changes; it glides to centre the selected tile.
#include <algorithm>
#include <cmath>

#include "game/data/result_format.h"
#include "game/screens/menu/menu_screen.h"
#include "game/screens/menu/menu_screen_parts.h"
#include "game/screens/menu/rail_tile.h"
#include "game/services/audio_director.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/core/format.h"
#include "platform/render/image.h"
#include "platform/render/texture.h"
#include "platform/scene/tween.h"
#include "platform/ui/box_container.h"
#include "platform/ui/color_rect.h"
#include "platform/ui/gui.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_bar.h"
#include "platform/ui/scroll_container.h"
#include "platform/ui/style_box.h"
#include "platform/ui/style_box_flat.h"
#include "platform/ui/texture_rect.h"

namespace qv {

using namespace menu_parts;

namespace {

// Finds a part of a tile by its meta mark, which lets _retint_rail recolour tiles without keeping
// pointers to their insides. The first marked node of type T wins; a marked node of another type
// is passed over, and null means there was none.
template <class T>
T* find_marked(Node* root, std::string_view mark) {
    T* found = nullptr;
    root->walk([&](Node& n) {
        if (!found && n.has_meta(mark)) found = n.as<T>();
    });
    return found;
}

}  // namespace

void MenuScreen::_build_sector_rail() {
    Locale* loc = Locale::get();
    // Header: caption in the accent of this moment, and the hint
    auto head = std::make_unique<HBoxContainer>("RailHead");
    head->set_anchor(SIDE_TOP, 1);
    head->set_anchor(SIDE_BOTTOM, 1);
    // Ends at -268, exactly where the scroll area below begins, so the header sits on it as a
    // strip 24 high.
    head->set_offsets(76, -292, 1156, -268);
    head->add_theme_constant_override("separation", 12);
    head->set_mouse_filter(MouseFilter::Ignore);
    _rail_head = add(std::move(head));
    // Created empty and filled through the binding; without a locale the caption and the hint stay
    // blank.
    _rail_caption = _rail_head->add(make_label("", 13, _accent, FontRole::Label));
    _rail_caption->set_name("RailCaption");
    if (loc) loc->bind_label(_rail_caption, "menu.sector_head");
    _rail_head->add(make_spacer());
    Label* hint = _rail_head->add(make_label("", 12, UiKit::DIM, FontRole::Label));
    hint->set_name("RailHint");
    if (loc) loc->bind_label(hint, loc->ui_key("menu.rail_hint"));

    // The scroll area
    auto scroll = std::make_unique<ScrollContainer>("RailScroll");
    scroll->set_anchor(SIDE_TOP, 1);
    scroll->set_anchor(SIDE_BOTTOM, 1);
    scroll->set_offsets(76, -268, 1156, -116);
    scroll->set_horizontal_scroll_mode(ScrollMode::Auto);
    scroll->set_vertical_scroll_mode(ScrollMode::Disabled);
    scroll->set_deadzone(2);
    _rail_scroll = add(std::move(scroll));
    if (ScrollBar* bar = _rail_scroll->h_scroll_bar()) bar->set_modulate(Color(1, 1, 1, 0.35f));

    // Edge fades, left first
    for (int side = 0; side < 2; ++side) {
        auto fade = std::make_unique<TextureRect>();
        fade->set_name(side == 0 ? "RailFadeL" : "RailFadeR");
        fade->set_texture(_rail_edge_texture(side == 0));
        // Lets the small texture be stretched to any rectangle instead of imposing its own size.
        fade->set_expand_mode(ExpandMode::IgnoreSize);
        fade->set_stretch_mode(StretchMode::Scale);
        fade->set_mouse_filter(MouseFilter::Ignore);
        _rail_fades[side] = add(std::move(fade));
    }

    // The row
    auto box = std::make_unique<HBoxContainer>("RailBox");
    box->add_theme_constant_override("separation", 9);
    box->set_v_size_flags(SIZE_EXPAND_FILL);
    // Pass rather than Ignore: the row has to receive events itself for the wheel handler
    // connected below.
    box->set_mouse_filter(MouseFilter::Pass);
    _rail_box = _rail_scroll->add(std::move(box));
    // The wheel reaches the row before the scroll area's own wheel handling.
    _rail_box->gui_input.connect(this, [this](const InputEvent& e) { _on_rail_scroll_input(e); });
    _rebuild_sector_rail();
}

std::shared_ptr<Texture> MenuScreen::_rail_edge_texture(bool left_side) {
    Image img(64, 8);
    for (int x = 0; x < 64; ++x) {
        // Opacity falls evenly from 0.9 at the outer edge to 0 at the inner one. On the left side
        // x = 0 gives 0.9, x = 21 gives 0.9 * (1 - 21/63) = 0.6 and x = 63 gives 0; the right side
        // mirrors this.
        const float outer = left_side ? 1.0f - static_cast<float>(x) / 63.0f : static_cast<float>(x) / 63.0f;
        for (int y = 0; y < 8; ++y) img.set_pixel(x, y, Color(0.004f, 0.008f, 0.02f, 0.9f * outer));
    }
    return Texture::create_from_image(img);
}

// Replaces the whole row: left pad, tiles, right pad. The order of _rail_tiles must match the song
// numbers, since _retint_rail and _center_rail_on_selected use the position in it as the song
// index.
void MenuScreen::_rebuild_sector_rail() {
    if (!_rail_box) return;
    // A tile may be rebuilt from inside its own press: take it out now, delete it at frame end.
    while (_rail_box->child_count() > 0) discard_later(_rail_box->child(0));
    // These pointers lead to tiles that are about to be deleted.
    _rail_tiles.clear();
    // The width set by _sync_rail_pads is carried over from the old pad, which is out of the row
    // but not deleted yet. RAIL_PAD serves only the first build.
    const float pad = _rail_pad_l ? _rail_pad_l->custom_minimum_size().x : RAIL_PAD;
    auto make_pad = [&](const char* name) {
        auto p = std::make_unique<Control>(name);
        p->set_custom_minimum_size({pad, 0});
        p->set_mouse_filter(MouseFilter::Pass);
        return _rail_box->add(std::move(p));
    };
    _rail_pad_l = make_pad("RailPadL");
    const GameDataParts& data = _data;
    // An empty or absent catalogue still yields one tile, so the rail is never bare and
    // _make_rail_tile has to cope with having no song.
    const int count = std::max(data ? data.catalogue()->song_count() : 0, 1);
    for (int i = 0; i < count; ++i) _rail_tiles.push_back(_rail_box->add(_make_rail_tile(i)));
    _rail_pad_r = make_pad("RailPadR");
    // Deferred, because the new tiles have no places until a layout has run.
    queue_rail_center();
}

// Builds a new box on each call, so no two tiles share one. Selection outranks hover: a selected
// tile looks the same with or without the pointer over it. On the others a press decides the fill
// before hover does, while the border follows hover alone.
std::shared_ptr<StyleBoxFlat> MenuScreen::_rail_style(bool selected, bool hover, Color accent,
                                                      bool pressed) const {
    auto s = std::make_shared<StyleBoxFlat>();
    s->set_corner_radius_all(10);
    s->set_border_width_all(1);
    if (selected) {
        s->bg_color = accent.with_alpha(pressed ? 0.17f : 0.12f);
        s->border_color = accent.with_alpha(0.85f);
        // A thicker left edge marks the selected tile by shape as well as by colour.
        s->border_width[SIDE_LEFT] = 3;
    } else {
        s->bg_color = pressed ? Color(1, 1, 1, 0.05f)
                      : hover ? accent.with_alpha(0.055f)
                              : Color(1, 1, 1, 0.022f);
        s->border_color = hover ? accent.with_alpha(0.4f) : Color(1, 1, 1, 0.07f);
    }
    return s;
}

std::unique_ptr<RailTile> MenuScreen::_make_rail_tile(int index) {
    UiKit* kit = UiKit::get();
    const GameDataParts& data = _data;
    const Locale* loc = Locale::get();
    const bool has_songs = data && data.catalogue()->song_count() > 0;
    // Stands in when there are no songs. meta may refer to it, so it has to live as long as meta
    // does.
    const SongChart empty;
    const SongChart& meta = has_songs ? data.catalogue()->song_meta(index) : empty;
    const Color accent = data ? data.catalogue()->song_accent(index) : UiKit::CYAN;
    const bool selected = data && index == data.catalogue()->selected_song();

    auto tile = std::make_unique<RailTile>();
    tile->set_name(format_text("RailTile%02d", index));
    tile->add_theme_stylebox_override("normal", _rail_style(selected, false, accent));
    tile->add_theme_stylebox_override("hover", _rail_style(selected, true, accent));
    tile->add_theme_stylebox_override("pressed", _rail_style(selected, false, accent, true));
    tile->add_theme_stylebox_override("hover_pressed", _rail_style(selected, true, accent, true));
    // An empty box, so keyboard focus draws no frame of its own on the tile.
    tile->add_theme_stylebox_override("focus", std::make_shared<StyleBoxEmpty>());
    const std::string name = loc ? loc->song_subtitle(meta) : meta.subtitle.value_or("");
    if (kit) kit->bind_tip(tile.get(), format_text("%s · %s", name, meta.title.value_or("")));
    // The index is fixed when the tile is built, so a changed song order needs a rebuild and not
    // just a retint.
    tile->pressed.connect(this, [this, index] { _select_sector_from_rail(index); });
    // The scroll moves against the drag, so that the tiles follow the pointer: a dx of -30 raises
    // the scroll by 30 and the row shifts left.
    tile->dragged = [this](float dx) {
        if (_rail_scroll)
            _rail_scroll->set_scroll_horizontal(_rail_scroll->scroll_horizontal() - static_cast<int>(dx));
    };

    // The top glow line
    auto sheen = std::make_unique<TextureRect>();
    sheen->set_name("Sheen");
    if (kit) sheen->set_texture(kit->glow_line_texture(accent));
    sheen->set_expand_mode(ExpandMode::IgnoreSize);
    sheen->set_stretch_mode(StretchMode::Scale);
    sheen->set_anchor(SIDE_RIGHT, 1);
    sheen->set_offsets(9, 3, -9, 6);
    sheen->set_mouse_filter(MouseFilter::Ignore);
    // The rail_* marks set on the tile's parts are the names _retint_rail searches for; a mark
    // changed here must be changed there too.
    sheen->set_meta("rail_sheen", true);
    // Remembers the accent the texture was made for, so that a retint can tell whether a new one
    // is needed.
    sheen->set_meta("rail_accent", static_cast<int64_t>(accent.to_rgba8()));
    // An unselected tile has the line too, at zero opacity, so that selecting it later only
    // changes the opacity.
    sheen->set_modulate(Color(1, 1, 1, selected ? 0.9f : 0.0f));
    tile->add(std::move(sheen));

    // The column of texts
    auto col = std::make_unique<VBoxContainer>("TileColumn");
    col->set_anchors_preset(LayoutPreset::FullRect);
    col->set_offsets(12, 8, -10, -8);
    col->add_theme_constant_override("separation", 2);
    col->set_mouse_filter(MouseFilter::Ignore);
    VBoxContainer* c = tile->add(std::move(col));

    auto* top = c->make_child<HBoxContainer>("TileTop");
    top->set_mouse_filter(MouseFilter::Ignore);
    // Without a sector number the position counts from one: the first tile shows 01.
    const int sector = has_songs ? meta.sector.value_or(index + 1) : index + 1;
    Label* num = top->add(make_label(format_text("%02d", sector), 24,
                                     accent.with_alpha(selected ? 1.0f : 0.72f), FontRole::Number));
    num->set_meta("rail_num", true);
    num->set_h_size_flags(SIZE_EXPAND_FILL);
    const std::string rank = has_songs ? data.records()->song_best_rank(index) : std::string();
    if (rank.empty())
        top->add(make_label("·", 18, Color(1, 1, 1, 0.2f), FontRole::Number))->set_name("TileRank");
    else
        top->add(make_label(rank, 18, ResultFormat::rank_color(rank), FontRole::Number))
            ->set_name("TileRank");

    // The spacer expands only sideways by itself. The vertical flag makes it take the free height,
    // which pushes the name and everything after it to the bottom of the tile.
    c->add(make_spacer())->set_v_size_flags(SIZE_EXPAND_FILL);

    // The tiny minimum width lets a label be narrower than its text. Without it a long name would
    // widen the tile instead of ending in an ellipsis.
    auto clipped = [](std::unique_ptr<Label> l) {
        l->set_clip_text(true);
        l->set_text_overrun_behavior(OverrunBehavior::TrimEllipsis);
        l->set_custom_minimum_size({1, 0});
        return l;
    };
    Label* name_label = c->add(clipped(make_label(name, 16, UiKit::INK.with_alpha(selected ? 1.0f : 0.68f))));
    name_label->set_meta("rail_name", true);
    Label* sector_label = c->add(clipped(make_label(
        meta.sector_name.value_or(""), 11, accent.with_alpha(selected ? 0.66f : 0.4f), FontRole::Label)));
    sector_label->set_meta("rail_sector", true);

    const BestRecord rec = has_songs ? data.records()->best_any(index) : BestRecord{};
    // Limited because it becomes an anchor below: a value above 100 would draw the bar past the
    // end of its track.
    const double acc = std::clamp(rec.acc, 0.0, 100.0);
    const bool played = rec.score > 0;
    Label* acc_label = c->add(make_label(played ? ResultFormat::format_acc(acc) : "--", 12,
                                         played ? UiKit::MUTED : Color(1, 1, 1, 0.2f), FontRole::Number));
    acc_label->set_meta("rail_acc", true);

    auto* track = c->add(std::make_unique<ColorRect>(Color(1, 1, 1, 0.06f), "TileTrack"));
    track->set_custom_minimum_size({0, 3});
    track->set_mouse_filter(MouseFilter::Ignore);
    auto* fill = track->add(std::make_unique<ColorRect>(accent.with_alpha(0.85f), "TileFill"));
    fill->set_anchor(SIDE_BOTTOM, 1);
    // The anchor is a share of the track's width, so the bar needs no layout code: an accuracy of
    // 87.5 fills 0.875 of it at any tile size. An unplayed song has a bar of no width.
    fill->set_anchor(SIDE_RIGHT, played ? static_cast<float>(acc / 100.0) : 0.0f);
    fill->set_offsets(0, 0, 0, 0);
    fill->set_mouse_filter(MouseFilter::Ignore);
    fill->set_meta("rail_fill", true);
    return tile;
}

// Renews colours and styles only. The texts, the rank and the length of the accuracy bar keep what
// _make_rail_tile gave them.
void MenuScreen::_retint_rail() {
    if (_rail_tiles.empty()) return;
    const GameDataParts& data = _data;
    for (size_t i = 0; i < _rail_tiles.size(); ++i) {
        RailTile* tile = _rail_tiles[i];
        const int index = static_cast<int>(i);
        const bool selected = data && index == data.catalogue()->selected_song();
        const Color accent = data ? data.catalogue()->song_accent(index) : UiKit::CYAN;
        // A tile whose state and accent are what it shows already keeps its styles and colours.
        const int64_t state = (static_cast<int64_t>(accent.to_rgba8()) << 1) | (selected ? 1 : 0);
        // A newly built tile has no rail_state and reads as -1, so the first pass styles it.
        if (tile->get_meta("rail_state").as_int(-1) == state) continue;
        tile->set_meta("rail_state", state);
        // Paired with end_bulk_theme_override at the foot of the loop; an early continue added in
        // between would leave the bulk change open.
        tile->begin_bulk_theme_override();
        tile->add_theme_stylebox_override("normal", _rail_style(selected, false, accent));
        tile->add_theme_stylebox_override("hover", _rail_style(selected, true, accent));
        tile->add_theme_stylebox_override("pressed", _rail_style(selected, false, accent, true));
        tile->add_theme_stylebox_override("hover_pressed", _rail_style(selected, true, accent, true));
        UiKit* kit = UiKit::get();
        if (auto* sheen = find_marked<TextureRect>(tile, "rail_sheen")) {
            // A new gradient texture only when this tile's accent really changed.
            const auto rgba = static_cast<int64_t>(accent.to_rgba8());
            if (kit && sheen->get_meta("rail_accent").as_int(-1) != rgba) {
                sheen->set_texture(kit->glow_line_texture(accent));
                sheen->set_meta("rail_accent", rgba);
            }
            sheen->set_modulate(Color(1, 1, 1, selected ? 0.9f : 0.0f));
        }
        if (auto* l = find_marked<Label>(tile, "rail_num"))
            l->add_theme_color_override("font_color", accent.with_alpha(selected ? 1.0f : 0.72f));
        if (auto* l = find_marked<Label>(tile, "rail_name"))
            l->add_theme_color_override("font_color", UiKit::INK.with_alpha(selected ? 1.0f : 0.68f));
        if (auto* l = find_marked<Label>(tile, "rail_sector"))
            l->add_theme_color_override("font_color", accent.with_alpha(selected ? 0.66f : 0.4f));
        const bool played =
            data && data.catalogue()->song_count() > 0 && data.records()->best_any(index).score > 0;
        if (auto* l = find_marked<Label>(tile, "rail_acc"))
            l->add_theme_color_override("font_color", played ? UiKit::MUTED : Color(1, 1, 1, 0.2f));
        if (auto* f = find_marked<ColorRect>(tile, "rail_fill"))
            f->set_color(accent.with_alpha(selected ? 0.9f : 0.55f));
        tile->end_bulk_theme_override();
    }
    // Asked for even if every tile was skipped, so the rail returns to the selected tile after any
    // retint.
    queue_rail_center();
}

void MenuScreen::queue_rail_center() {
    // Several requests in one frame end in one glide.
    if (_rail_center_queued) return;
    _rail_center_queued = true;
    call_deferred([this] {
        // Cleared before centring, so that a request raised during it is queued for another pass
        // instead of being lost.
        _rail_center_queued = false;
        _center_rail_on_selected();
    });
}

void MenuScreen::_center_rail_on_selected() {
    if (!_rail_scroll || _rail_tiles.empty()) return;
    if (Gui* g = gui()) g->update_layout();  // tile places as this frame's sizes give them
    const GameDataParts& data = _data;
    const int count = static_cast<int>(_rail_tiles.size());
    // Clamped in case the selected song lies outside the tiles, as with the lone tile of an empty
    // catalogue.
    const int index = std::clamp(data ? data.catalogue()->selected_song() : 0, 0, count - 1);
    const RailTile* tile = _rail_tiles[static_cast<size_t>(index)];
    const float view = _rail_scroll->size().x;
    const float row = _rail_box ? _rail_box->size().x : 0.0f;
    // The scroll that puts the tile's middle in the middle of the view. In a view 1080 wide a tile
    // centred at 900 gives 900 - 540 = 360, while one centred at 300 gives -240 and is held at 0.
    // The inner max keeps the upper bound from falling below the lower, which std::clamp requires,
    // when the row is narrower than the view.
    const float target = std::clamp(tile->position().x + tile->size().x / 2.0f - view / 2.0f, 0.0f,
                                    std::max(row - view, 0.0f));
    // Only one glide may write the scroll position at a time; an old one left running would pull
    // the rail back towards its own target.
    if (Tween* old = _rail_tween.get()) old->kill();
    Tween* tw = _rail_scroll->create_tween();
    ScrollContainer* scroll = _rail_scroll;
    // The scroll position is a whole number, so the tween works in float and rounds on each write.
    // Truncation would leave a target of 359.6 at 359 instead of 360.
    tw->tween_property<float>(
          scroll, [scroll] { return static_cast<float>(scroll->scroll_horizontal()); },
          [scroll](float v) { scroll->set_scroll_horizontal(static_cast<int>(std::lround(v))); }, target,
          RAIL_GLIDE)
        .set_trans(Trans::Quart)
        .set_ease(Ease::Out);
    _rail_tween = WeakRef<Tween>(tw);
    ++_rail_glides;
}

// Lays the fades over the two ends of the scroll area. It has to run whenever the rail is moved,
// as _place_rail_scroll does, because they are not its children.
void MenuScreen::_sync_rail_fades() {
    if (!_rail_scroll || !_rail_fades[0] || !_rail_fades[1]) return;
    const Rect2 r = _rail_scroll->rect();
    const float l = r.position.x, right = r.position.x + r.size.x, t = r.position.y,
                b = r.position.y + r.size.y;
    // Twelve percent of the rail, at most 64: a rail 400 wide gets fades of 48, one of 1080 would
    // reach 129.6 and gets 64.
    const float wf = std::min(64.0f, std::max(0.12f * (right - l), 0.0f));
    for (TextureRect* f : _rail_fades) {
        // Anchored to the top left, so that the rectangles set below are plain positions in the
        // parent, the same space as the rail's own rect.
        f->set_anchors_preset(LayoutPreset::TopLeft);
    }
    _rail_fades[0]->set_rect(Rect2({l, t}, {wf, b - t}));
    _rail_fades[1]->set_rect(Rect2({right - wf, t}, {wf, b - t}));
}

void MenuScreen::_shade_rail_fades() {
    // A fade shows only as far as tiles run under it: over the empty end pad it would be a dark
    // block with hard edges on the backdrop, not a fade of anything.
    if (!_rail_fades[0] || !_rail_fades[1] || _rail_tiles.empty()) return;
    const float first = _rail_tiles.front()->get_global_rect().position.x;
    const float last = _rail_tiles.back()->get_global_rect().end().x;
    for (TextureRect* f : _rail_fades) {
        const Rect2 r = f->get_global_rect();
        // The width of the fade that has tiles beneath it, negative when there are none. If the
        // first tile starts 48 into a left fade 64 wide, 16 are covered and the opacity becomes 16
        // / 64 = 0.25.
        const float under = std::min(r.end().x, last) - std::max(r.position.x, first);
        const float alpha = r.size.x > 0.0f ? std::clamp(under / r.size.x, 0.0f, 1.0f) : 0.0f;
        // This runs every frame, so a change too small to see is not written.
        if (std::fabs(f->modulate().a - alpha) > 0.01f) f->set_modulate(Color(1, 1, 1, alpha));
    }
}

// Gives the row enough empty space at both ends for the first and last tiles to reach the middle
// of the view. A rail 1080 wide gets pads of 540 - 62 = 478; a very narrow one gets none.
void MenuScreen::_sync_rail_pads() {
    if (!_rail_scroll || !_rail_pad_l || !_rail_pad_r) return;
    const float pad = std::max(0.5f * _rail_scroll->size().x - 62.0f, 0.0f);
    // Both pads always get the same width here, so checking the left one is enough. An unchanged
    // width returns early and starts no new glide.
    if (pad == _rail_pad_l->custom_minimum_size().x) return;
    _rail_pad_l->set_custom_minimum_size({pad, 0});
    _rail_pad_r->set_custom_minimum_size({pad, 0});
    queue_rail_center();
}

void MenuScreen::_on_rail_scroll_input(const InputEvent& e) {
    if (e.kind != InputKind::MouseButton || !e.pressed || !_rail_scroll) return;
    if (e.button != MouseButton::WheelDown && e.button != MouseButton::WheelUp) return;
    const int step = static_cast<int>(RAIL_WHEEL_STEP);
    // Wheel down moves towards later songs, wheel up towards earlier ones, by a fixed step per
    // notch.
    _rail_scroll->set_scroll_horizontal(_rail_scroll->scroll_horizontal() +
                                        (e.button == MouseButton::WheelDown ? step : -step));
    // Accepted so that the scroll area does not handle the same notch again and move twice.
    _rail_box->accept_event();
}

void MenuScreen::_select_sector_from_rail(int index) {
    const GameDataParts& data = _data;
    // A press on the tile already selected does nothing, not even the click, and the song cannot
    // change once a start is under way.
    if (_starting || !data || index == data.catalogue()->selected_song()) return;
    if (AudioDirector* audio = AudioDirector::get()) audio->play_ui();
    // Only the catalogue is told. The tiles' look and the glide are the work of _retint_rail.
    data.catalogue()->select_song(index);
}

}  // namespace qv
