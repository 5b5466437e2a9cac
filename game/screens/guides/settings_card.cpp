/*
 * Blends a card between its resting and hovered look through one number, _mix, which runs from 0
 * to 1. A hover change starts a tween that feeds set_mix, and set_mix writes the blended colours
 * into the style box the card shares with its theme override. The badge is scaled by the same
 * tween.
 */
#include "game/screens/guides/settings_card.h"

#include "platform/scene/tween_helpers.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

SettingsCard::SettingsCard(Color accent) : PanelContainer("Card"), _accent(accent) {
    _style = std::make_shared<StyleBoxFlat>();
    _style->set_corner_radius_all(14);
    _style->set_border_width_all(1);
    _style->set_content_margin(SIDE_LEFT, 18);
    _style->set_content_margin(SIDE_RIGHT, 18);
    _style->set_content_margin(SIDE_TOP, 14);
    _style->set_content_margin(SIDE_BOTTOM, 14);
    // Needs _style to exist already, as set_mix writes the first colours into it.
    set_mix(0.0f);
    add_theme_stylebox_override("panel", _style);
    set_h_size_flags(SIZE_EXPAND_FILL);
    // The hover look needs the pointer, the controls inside need the clicks.
    set_mouse_filter(MouseFilter::Pass);
}

void SettingsCard::theme_type_chain(std::vector<std::string_view>& out) const {
    out.push_back("SettingsCard");
    out.push_back("PanelContainer");
}

Color SettingsCard::fill() const {
    return FILL.lerp(_accent.with_alpha(HOVER_FILL), _mix);
}
Color SettingsCard::border() const {
    return BORDER.lerp(_accent.with_alpha(HOVER_BORDER), _mix);
}

void SettingsCard::set_accent(Color accent) {
    _accent = accent;
    // Applying the current mix again recolours the card without moving the hover fade.
    set_mix(_mix);
}

void SettingsCard::set_mix(float t) {
    _mix = t;
    _style->bg_color = fill();
    _style->border_color = border();
    queue_redraw();
}

void SettingsCard::hover(bool entered) {
    // The old fade has to stop first, or two tweens would both write _mix.
    if (Tween* old = _tween.get()) old->kill();
    if (!is_inside_tree()) {
        set_mix(entered ? 1.0f : 0.0f);
        return;
    }
    Tween* tw = create_tween();
    _tween = WeakRef<Tween>(tw);
    tw->set_parallel(true);
    // Starts from the present _mix, so a pointer that leaves halfway fades back from there instead
    // of jumping to the full hover look.
    tw->tween_method<float>([this](float t) { set_mix(t); }, _mix, entered ? 1.0f : 0.0f, FADE_SECONDS)
        .set_trans(Trans::Quad)
        .set_ease(Ease::Out);
    if (Control* b = _badge.get()) {
        // Scaling works around the pivot, so it is set to the centre from the badge's current
        // size.
        b->set_pivot_offset(b->size() * 0.5f);
        const float s = entered ? BADGE_HOVER_SCALE : 1.0f;
        tween_scale(*tw, b, Vec2{s, s}, BADGE_SECONDS).set_trans(Trans::Back).set_ease(Ease::Out);
    }
}

}  // namespace qv
