/*
 * Splits the switch into _on, which changes at once, and two drawn amounts, _knob and _hover,
 * which tweens move between 0 and 1 while asking for redraws. _draw reads only those amounts and
 * the accent, so the picture follows the state through the animation.
 */
#include "game/ui_kit/toggle_pill.h"

#include <algorithm>
#include <cmath>

#include "game/ui_kit/ui_kit.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

TogglePill::TogglePill() : Control("TogglePill"), _accent(UiKit::CYAN) {
    set_custom_minimum_size({WIDTH, HEIGHT});  // known before the first layout
}

void TogglePill::setup(bool is_on, Color color) {
    _on = is_on;
    _accent = color;
    set_state(is_on, false);
}

void TogglePill::set_accent(Color color) {
    _accent = color;
    queue_redraw();
}

// Does not emit toggled, so an owner can set the state from its own handler without a loop.
void TogglePill::set_state(bool is_on, bool animate) {
    _on = is_on;
    if (animate) {
        animate_knob();
        return;
    }
    // A tween still running would overwrite the knob position set below.
    if (Tween* t = _knob_tween.get()) t->kill();
    _knob = _on ? 1.0 : 0.0;
    queue_redraw();
}

float TogglePill::knob_center_x(double knob) {
    // The knob's Back easing runs past its end; the limits let a little of that show, so 1.05 is
    // kept but 1.2 becomes 1.08.
    const double t = std::clamp(knob, -0.08, 1.08);
    return static_cast<float>(PAD + KNOB / 2.0 + TRAVEL * t);
}

void TogglePill::_enter_tree() {
    Control::_enter_tree();
    if (_entered_once) return;
    _entered_once = true;
    set_custom_minimum_size({WIDTH, HEIGHT});
    set_focus_mode(FocusMode::None);
    set_mouse_filter(MouseFilter::Stop);
    set_default_cursor_shape(CursorShape::PointingHand);
    // A state chosen before the pill enters the tree shows at its end position, with no slide.
    _knob = _on ? 1.0 : 0.0;
    mouse_entered.connect(this, [this] { animate_hover(1.0); });
    mouse_exited.connect(this, [this] { animate_hover(0.0); });
}

void TogglePill::_gui_input(const InputEvent& event) {
    // Acts on the left press; the release is ignored, so one click flips the state once.
    if (event.kind != InputKind::MouseButton || !event.pressed || event.button != MouseButton::Left) return;
    if (const UiKit* k = UiKit::get()) k->play_ui();
    _on = !_on;
    animate_knob();
    toggled.emit(_on);
    accept_event();
}

void TogglePill::animate_knob() {
    // The new tween starts from the present _knob, so a second click midway turns the knob back
    // from where it is.
    if (Tween* t = _knob_tween.get()) t->kill();
    Tween* t = create_tween();
    t->tween_method<double>(
         [this](double v) {
             _knob = v;
             queue_redraw();
         },
         _knob, _on ? 1.0 : 0.0, KNOB_SECONDS)
        .set_trans(Trans::Back)
        .set_ease(Ease::Out);
    _knob_tween = t;
}

void TogglePill::animate_hover(double target) {
    if (Tween* t = _hover_tween.get()) t->kill();
    Tween* t = create_tween();
    t->tween_method<double>(
         [this](double v) {
             _hover = v;
             queue_redraw();
         },
         _hover, target, 0.16)
        .set_trans(Trans::Quad)
        .set_ease(Ease::Out);
    _hover_tween = t;
}

void TogglePill::_draw(DrawList& list) {
    // Colours use the clamped amount, so the overshoot moves the knob but not the tint. At g = 0.5
    // the glow size is 8 + 4 * 0.5 = 10.
    const float g = static_cast<float>(std::clamp(_knob, 0.0, 1.0));
    const float h = static_cast<float>(_hover);
    StyleBoxFlat track;
    track.set_corner_radius_all(16);
    track.set_border_width_all(1);
    track.anti_aliasing = true;
    if (g > 0.01f) {
        track.shadow_color = _accent.with_alpha(0.22f * g + 0.05f * h);
        track.shadow_size = static_cast<int>(8.0f + 4.0f * g);
    } else {
        track.shadow_size = 0;
    }
    track.bg_color = Color(1, 1, 1, 0.055f + 0.03f * h).lerp(_accent.with_alpha(0.42f), g);
    track.border_color = Color(1, 1, 1, 0.16f + 0.08f * h).lerp(_accent.with_alpha(0.95f), g);
    track.draw(list, local_rect());

    const Vec2 c{knob_center_x(_knob), size().y * 0.5f};
    const float r = 12.0f + 1.2f * h;
    // Drawn first and one pixel lower, so it shows as a shadow under the knob.
    list.draw_circle({c.x, c.y + 1.0f}, r, Color(0, 0, 0, 0.28f));
    list.draw_circle(c, r, Color(1, 1, 1, 0.94f).lerp(_accent.with_alpha(1.0f), 0.35f * g));
    if (g > 0.02f)
        list.draw_arc(c, r + 1.5f, 0.0f, 6.2831853f, 21, _accent.with_alpha(0.35f * g), 1.4f, true);
}

}  // namespace qv
