/*
 * Announces unlocked achievements one card at a time from a queue. push() filters ids into the
 * queue and starts the cycle if none is running; show_next() takes the front id, builds its card
 * and slides it in, and the tween ends in dismiss_card(), which removes the card and leads back to
 * show_next(). The cycle stops when the queue is empty, and all_shown is emitted then.
 */
#include "game/screens/shell/achievement_toast.h"

#include <memory>

#include "game/data/achievement_rules.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/scene/tween.h"
#include "platform/scene/tween_helpers.h"
#include "platform/ui/box_container.h"
#include "platform/ui/label.h"
#include "platform/ui/margin_container.h"
#include "platform/ui/panel_container.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {

// Null means the table has no such id: push() uses that to drop the id, build_card() to fall back
// to empty texts.
const AchievementInfo* find_achievement(std::string_view id) {
    for (const AchievementInfo& a : AchievementRules::table())
        if (a.id == id) return &a;
    return nullptr;
}

}  // namespace

AchievementToast::AchievementToast(GameDataParts data) : Control("AchievementToast"), _data(std::move(data)) {
    set_anchors_and_offsets_preset(LayoutPreset::FullRect);
    // The layer spans the whole parent, so it must let the mouse through to the controls beneath
    // it.
    set_mouse_filter(MouseFilter::Ignore);
    set_z_index(DRAW_ORDER);
}

// Ids that are empty, start with an underscore or are missing from the table are skipped;
// duplicates are kept and shown again.
void AchievementToast::push(const std::vector<std::string>& ids) {
    for (const std::string& id : ids) {
        if (id.empty() || id[0] == '_' || !find_achievement(id)) continue;
        _queue.push_back(id);
    }
    // A running cycle picks up the new ids by itself. If none runs and every id was skipped,
    // show_next() still emits all_shown, inside this call, so listeners must be connected before
    // it.
    if (!_showing) show_next();
}

void AchievementToast::show_next() {
    if (_queue.empty()) {
        _showing = false;
        all_shown.emit();
        return;
    }
    _showing = true;
    // A copy, because pop_front() destroys the string that a reference would point to.
    const std::string id = _queue.front();
    _queue.pop_front();
    auto card = build_card(id);
    // Starts one card height above the top, at y = -88, and slides down to 40.
    card->set_position({0.0f, -ENTRY_HEIGHT});
    card->set_modulate(Color(1, 1, 1, 0));
    _card = add(std::move(card));
    Tween* t = create_tween();
    t->set_parallel(true);
    tween_position(*t, _card, Vec2{0.0f, REST_Y}, ENTER_ANIM).set_trans(Trans::Cubic).set_ease(Ease::Out);
    tween_alpha(*t, _card, 1.0f, ENTER_ANIM);
    // The hold starts once both entry tweens end, so dismissal begins 0.35 + 3.5 = 3.85 s after
    // the card appears.
    t->chain().tween_interval(DISPLAY_SECONDS);
    t->chain().tween_callback([this] { dismiss_card(); });
}

void AchievementToast::dismiss_card() {
    if (!_card) return;
    Tween* t = create_tween();
    t->set_parallel(true);
    // From rest this is 40 - 88 - 14 = -62.
    const Vec2 up{0.0f, _card->position().y - ENTRY_HEIGHT - 14.0f};
    tween_position(*t, _card, up, EXIT_ANIM).set_trans(Trans::Cubic).set_ease(Ease::In);
    tween_alpha(*t, _card, 0.0f, EXIT_ANIM);
    t->chain().tween_callback([this] {
        if (_card) {
            remove_child(_card);
            _card = nullptr;
        }
    });
    // _showing stays true through the gap although _card is already null, so a push() now only
    // queues and cannot start a second cycle.
    t->chain().tween_interval(GAP);
    t->chain().tween_callback([this] { show_next(); });
}

std::unique_ptr<Control> AchievementToast::build_card(const std::string& id) const {
    const AchievementInfo* info = find_achievement(id);
    UiKit* kit = UiKit::get();
    const GameDataParts& gd = _data;
    const Color accent = gd ? gd.catalogue()->song_accent() : UiKit::CYAN;
    auto entry = std::make_unique<Control>("AchievementCard");
    entry->set_mouse_filter(MouseFilter::Ignore);
    entry->set_size({ENTRY_WIDTH, ENTRY_HEIGHT});
    auto* panel = entry->make_child<PanelContainer>();
    panel->set_mouse_filter(MouseFilter::Ignore);
    panel->set_position({ENTRY_WIDTH * 0.5f + 16.0f, 0.0f});
    panel->set_custom_minimum_size({0.0f, 72.0f});
    if (kit) {
        panel->add_theme_stylebox_override("panel", kit->glass_style(accent, 0.95f, 16));
        kit->add_liquid_glass(panel, accent, 16.0f, 0.95f, 0);
    }
    auto* margin = panel->make_child<MarginContainer>();
    margin->add_theme_constant_override("margin_left", 22);
    margin->add_theme_constant_override("margin_right", 22);
    margin->add_theme_constant_override("margin_top", 10);
    margin->add_theme_constant_override("margin_bottom", 10);
    auto* row = margin->make_child<HBoxContainer>();
    row->set_alignment(BoxAlignment::Center);
    row->add_theme_constant_override("separation", 16);
    auto* badge = row->make_child<PanelContainer>();
    badge->set_custom_minimum_size({44, 44});
    badge->set_v_size_flags(SIZE_SHRINK_CENTER);
    auto disc = std::make_shared<StyleBoxFlat>();
    Color fill = accent;
    fill.a = 0.35f;
    disc->bg_color = fill;
    // Half of the 44 side, which rounds the square badge into a disc.
    disc->set_corner_radius_all(22);
    badge->add_theme_stylebox_override("panel", disc);
    // The labels come from the kit; without it the card is a bare badge, yet it still runs its
    // full time and the queue advances.
    if (!kit) return entry;
    auto star = kit->label("★", 24, accent);
    star->set_horizontal_alignment(HorizontalAlignment::Center);
    star->set_vertical_alignment(VerticalAlignment::Center);
    badge->add(std::move(star));
    auto* column = row->make_child<VBoxContainer>();
    column->set_h_size_flags(SIZE_EXPAND_FILL);
    column->add_theme_constant_override("separation", 2);
    column->add(kit->gradient_label(info ? info->name : std::string_view{}, 20));
    auto* unlocked = column->add(kit->label("", 12, Color(1, 1, 1, 0.65f)));
    if (const Locale* loc = Locale::get())
        loc->bind_label(unlocked, "achievement.unlocked");
    else
        unlocked->set_text("achievement.unlocked");
    auto* desc = column->add(kit->label(info ? info->desc : std::string_view{}, 13, Color(1, 1, 1, 0.55f)));
    desc->set_clip_text(true);
    desc->set_custom_minimum_size({260.0f, 0.0f});
    return entry;
}

}  // namespace qv
