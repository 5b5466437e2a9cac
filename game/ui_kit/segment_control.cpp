/*
 * Holds one current value and derives the active button by comparing it with each option's value,
 * so no separate selected index can drift from it. Both setup and press_option store the value
 * first, then call restyle, then pop the chosen button; only press_option emits changed. _options,
 * _buttons and _tweens are parallel lists joined by index, and rebuild fills the last two
 * together.
 */
#include "game/ui_kit/segment_control.h"

#include "game/ui_kit/kit_match.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/ui/button.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {

// Margins and border width are the same for active and inactive, so choosing an option changes
// colours and shadow but not the size of the button.
std::shared_ptr<StyleBoxFlat> option_box(Color accent, bool active, bool hovered) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->set_corner_radius_all(6);
    s->set_border_width_all(1);
    s->set_content_margin(SIDE_LEFT, 16);
    s->set_content_margin(SIDE_RIGHT, 16);
    s->set_content_margin(SIDE_TOP, 7);
    s->set_content_margin(SIDE_BOTTOM, 7);
    s->anti_aliasing = true;
    if (active) {
        s->bg_color = accent.with_alpha(hovered ? 0.2f : 0.15f);
        s->border_color = accent.with_alpha(hovered ? 1.0f : 0.85f);
        s->shadow_color = accent.with_alpha(0.16f);
        s->shadow_size = 8;
    } else {
        s->bg_color = Color(1, 1, 1, hovered ? 0.055f : 0.028f);
        s->border_color = Color(1, 1, 1, hovered ? 0.2f : 0.1f);
        s->shadow_size = 0;
    }
    return s;
}

}  // namespace

SegmentControl::SegmentControl() : _accent(UiKit::CYAN) {
    set_name("SegmentControl");
    add_theme_constant_override("separation", 6);
}

// Gives the control its options and value without emitting changed. If the count and every label
// match in order, the existing buttons stay, so a caller may repeat this after each change; new
// values behind the same labels still work, because the handlers look options up by index.
void SegmentControl::setup(std::vector<SegmentOption> opts, Variant current_value) {
    const Variant previous = _value;
    _options = std::move(opts);
    _value = std::move(current_value);
    if (const UiKit* k = UiKit::get()) _accent = k->song_accent();
    bool reuse = _buttons.size() == _options.size();
    for (size_t i = 0; reuse && i < _buttons.size(); ++i) {
        const Button* b = _buttons[i].get();
        reuse = b && b->has_meta("label") && b->get_meta("label").as_string() == _options[i].label;
    }
    if (!reuse) rebuild();
    restyle();
    // Pops only when a kept row moves from one value to another: going from 0 to 1 pops the option
    // holding 1, while a first setup, a rebuilt row or an unchanged value shows no animation.
    if (reuse && !previous.is_nil() && !values_match(previous, _value)) {
        for (size_t i = 0; i < _options.size(); ++i) {
            if (values_match(_options[i].value, _value)) {
                pop(static_cast<int>(i));
                break;
            }
        }
    }
}

void SegmentControl::rebuild() {
    for (const WeakRef<Button>& b : _buttons) {
        if (Button* btn = b.get()) {
            std::unique_ptr<Node> gone = remove_child(btn);  // freed now: the labels no longer match
        }
    }
    _buttons.clear();
    _tweens.clear();
    for (size_t i = 0; i < _options.size(); ++i) {
        auto* b = make_child<Button>(_options[i].label);
        b->set_meta("label", _options[i].label);
        b->set_focus_mode(FocusMode::None);
        b->set_default_cursor_shape(CursorShape::PointingHand);
        b->set_custom_minimum_size({0, 38});
        b->add_theme_font_size_override("font_size", 15);
        b->add_theme_stylebox_override("focus", std::make_shared<StyleBoxEmpty>());
        // The handlers capture this copy because the loop variable is gone by the time a signal
        // fires.
        const int index = static_cast<int>(i);
        b->mouse_entered.connect(this, [this, index] { hover_scale(index, true); });
        b->mouse_exited.connect(this, [this, index] { hover_scale(index, false); });
        b->pressed.connect(this, [this, index] { press_option(index); });
        _buttons.emplace_back(b);
        _tweens.emplace_back();
    }
}

// Null for an index out of range and also for a button that no longer exists, since the list holds
// weak references.
Button* SegmentControl::button_at(int i) const {
    return i >= 0 && i < button_count() ? _buttons[i].get() : nullptr;
}

bool SegmentControl::is_active(int i) const {
    return i >= 0 && i < static_cast<int>(_options.size()) && values_match(_value, _options[i].value);
}

void SegmentControl::press_option(int i) {
    if (const UiKit* k = UiKit::get()) k->play_ui();  // also when nothing will change
    if (i < 0 || i >= static_cast<int>(_options.size())) return;
    if (values_match(_value, _options[i].value)) return;
    _value = _options[i].value;
    restyle();
    pop(i);
    // Emitted last, so a listener that reads value() or is_active() already sees the new choice.
    changed.emit(_value);
}

void SegmentControl::restyle() {
    for (int i = 0; i < button_count(); ++i) {
        Button* b = _buttons[i].get();
        if (!b || i >= static_cast<int>(_options.size())) continue;
        const bool active = is_active(i);
        b->begin_bulk_theme_override();
        b->add_theme_stylebox_override("normal", option_box(_accent, active, false));
        b->add_theme_stylebox_override("hover", option_box(_accent, active, true));
        b->add_theme_stylebox_override("pressed", option_box(_accent, active, true));
        b->add_theme_color_override("font_color", active ? UiKit::INK : UiKit::MUTED);
        b->add_theme_color_override("font_hover_color", Color(1, 1, 1));
        b->add_theme_color_override("font_pressed_color", Color(1, 1, 1));
        b->end_bulk_theme_override();
        b->queue_redraw();
    }
}

// Stops whatever animation button i has and starts an empty tween for it. Pop and hover share this
// one slot, so they never write the same scale at once. The pivot is set again each time because
// layout may have resized the button. Returns null if there is no button, and callers must check
// for that.
Tween* SegmentControl::replace_tween(int i) {
    Button* b = button_at(i);
    if (!b) return nullptr;
    if (Tween* old = _tweens[i].get()) old->kill();
    b->set_pivot_offset(b->size() * 0.5f);
    Tween* t = b->create_tween();
    _tweens[i] = t;
    return t;
}

// Grows to 1.1 in 0.09 seconds, then settles at 1.0, even if the pointer is still over the button
// and had it at 1.035.
void SegmentControl::pop(int i) {
    Tween* t = replace_tween(i);
    if (!t) return;
    Button* b = button_at(i);
    auto get = [b] { return b->scale(); };
    auto set = [b](Vec2 v) { b->set_scale(v); };
    t->tween_property<Vec2>(get, set, Vec2{1.1f, 1.1f}, 0.09).set_trans(Trans::Quad).set_ease(Ease::Out);
    t->tween_property<Vec2>(get, set, Vec2{1.0f, 1.0f}, 0.3).set_trans(Trans::Back).set_ease(Ease::Out);
}

void SegmentControl::hover_scale(int i, bool entered) {
    Tween* t = replace_tween(i);
    if (!t) return;
    Button* b = button_at(i);
    const float s = entered ? 1.035f : 1.0f;
    t->tween_property<Vec2>([b] { return b->scale(); }, [b](Vec2 v) { b->set_scale(v); }, Vec2{s, s}, 0.14)
        .set_trans(Trans::Quad)
        .set_ease(Ease::Out);
}

// Falls back to cyan without a kit, whereas setup then keeps the accent it has.
void SegmentControl::refresh_accent() {
    const UiKit* k = UiKit::get();
    const Color a = k ? k->song_accent() : UiKit::CYAN;
    if (colors_match(a, _accent)) return;
    _accent = a;
    restyle();
}

}  // namespace qv
