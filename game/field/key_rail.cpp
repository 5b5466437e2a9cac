/*
 * Draws a panel with a row of key caps and keeps the held, near and pulse state of the keys.
 * set_state, pulse and set_accent store what they are given and ask for a redraw, _process fades
 * the pulses, and _draw turns the state into styles, labels and flashes. The styles have the
 * accent baked in, so build_styles has to run again when it changes. An idle rail queues no
 * redraws.
 */
#include "game/field/key_rail.h"
#include "game/data/lane_math.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/field/field_ui.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/ui/text_draw.h"

namespace qv {

namespace {
constexpr Color WHITE{1, 1, 1, 1};
std::shared_ptr<StyleBoxFlat> box(Color fill, int border, Color border_color, int radius) {
    auto s = std::make_shared<StyleBoxFlat>();
    s->bg_color = fill;
    s->set_border_width_all(border);
    s->border_color = border_color;
    s->set_corner_radius_all(radius);
    s->anti_aliasing = true;
    return s;
}
}  // namespace

KeyRail::KeyRail(const FieldUi& ui) : _ui(&ui) {
    set_mouse_filter(MouseFilter::Ignore);
    set_custom_minimum_size(PANEL_SIZE);
    _pulse_color.fill(UiKit::CYAN);
    build_styles();
}

// Replaces the style objects, so a reference taken from near_style() or held_style() should not be
// kept across an accent change.
void KeyRail::build_styles() {
    _panel = box(Color{0.012f, 0.025f, 0.055f, 0.72f}, 1, WHITE.with_alpha(0.055f), 14);
    _normal_style = box(WHITE.with_alpha(0.028f), 1, WHITE.with_alpha(0.12f), 8);
    _near_style = box(_accent.with_alpha(0.12f), 2, _accent.with_alpha(0.8f), 8);
    _held_style = box(_accent.with_alpha(0.92f), 2, WHITE.with_alpha(0.9f), 8);
}

void KeyRail::_enter_tree() {
    Control::_enter_tree();
    set_custom_minimum_size(PANEL_SIZE);
    // Until this is set, set_accent only stores its colour; the build below then picks it up.
    _set_up = true;
    build_styles();
    set_process(true);
    redraw();
}

void KeyRail::redraw() {
    ++_redraws;
    queue_redraw();
}

void KeyRail::set_accent(Color color) {
    _accent = color;
    if (!_set_up) return;
    build_styles();
    redraw();
}

void KeyRail::set_state(std::span<const bool> down, std::span<const bool> near) {
    bool changed = false;
    // Walks the rail's own nine keys instead of the spans: entries past the ninth are ignored, and
    // a key missing from a span is released.
    for (size_t i = 0; i < KEYS; ++i) {
        const bool d = i < down.size() && down[i];
        const bool n = i < near.size() && near[i];
        // Compared before the old values are overwritten, and gathered over all keys, so a frame
        // without a change costs no redraw.
        changed = changed || d != _held[i] || n != _near[i];
        _held[i] = d;
        _near[i] = n;
    }
    if (changed) redraw();
}

void KeyRail::pulse(int index, Color color) {
    // An index outside the row is dropped without effect, so a caller need not check its column
    // first.
    if (index < 0 || index >= KEYS) return;
    _pulse[static_cast<size_t>(index)] = 1.0f;
    _pulse_color[static_cast<size_t>(index)] = color;
    redraw();
}

void KeyRail::_process(double delta) {
    // Leaves the pulses untouched on a zero, negative or non-finite step; a NaN would otherwise
    // spoil their levels.
    if (!std::isfinite(delta) || delta <= 0.0) return;
    bool fell = false;
    for (float& p : _pulse) {
        if (p <= 0.0f) continue;
        // A full pulse fades out in about 0.28 seconds.
        p = std::max(0.0f, p - 3.6f * static_cast<float>(delta));
        // Also set on the step that reaches 0, so one last redraw removes the flash.
        fell = true;
    }
    if (fell) redraw();
}

Rect2 KeyRail::cap_rect(int i) const {
    // Nine caps and eight gaps take 9 * 56 + 8 * 40 = 824. On a panel 960 wide that leaves 68 on
    // either side, so cap 0 starts at 68 and cap 1 at 164.
    const float row = KEYS * CAP_SIZE.x + (KEYS - 1) * CAP_GAP;
    return Rect2{{(size().x - row) / 2 + (CAP_SIZE.x + CAP_GAP) * static_cast<float>(i), CAP_TOP}, CAP_SIZE};
}

void KeyRail::_draw(DrawList& list) {
    const float w = size().x, h = size().y;
    _panel->draw(list, Rect2{{0, 0}, {w, h}});
    const auto ui = _ui->font_ui();
    const auto display = _ui->font_display();
    // A missing font skips its texts only; panel, caps and pulses are still drawn.
    if (ui) {
        draw_string(list, *ui, {20, 24}, _ui->text("game.keyrail_title"), HorizontalAlignment::Left, -1, 14,
                    _accent.with_alpha(0.9f));
        draw_string(list, *ui, {20, 24}, _ui->text("game.keyrail_hint"), HorizontalAlignment::Right, w - 40,
                    13, UiKit::DIM);
    }
    for (int i = 0; i < KEYS; ++i) {
        const size_t k = static_cast<size_t>(i);
        const Rect2 r = cap_rect(i);
        // Held wins over near when both are true, and the label colour below follows the same
        // order.
        const StyleBoxFlat& style = _held[k] ? *_held_style : _near[k] ? *_near_style : *_normal_style;
        style.draw(list, r);
        const Color label = _held[k]   ? Color{0.01f, 0.06f, 0.08f, 1}
                            : _near[k] ? UiKit::INK
                                       : UiKit::INK.with_alpha(0.78f);
        const float p = _pulse[k];
        if (p > 0.001f) {
            // The bar's y of 93 and the label's 80 are panel coordinates that fit CAP_TOP = 42, so
            // they have to move along if the caps do.
            list.draw_rect(Rect2{{r.position.x + 6, 93}, {44, 2}}, _pulse_color[k].with_alpha(p));
            list.draw_arc(r.position + CAP_SIZE * 0.5f, 31, 0, 2 * std::numbers::pi_v<float>, 25,
                          _pulse_color[k].with_alpha(0.35f * p), 1.4f, true);
        }
        if (display)
            draw_string(list, *display, {r.position.x, 80}, LANE_KEYS[k], HorizontalAlignment::Center,
                        CAP_SIZE.x, 24, label);
    }
    if (ui) {
        draw_string(list, *ui, {20, h - 4}, _ui->text("game.left"), HorizontalAlignment::Left, -1, 13,
                    UiKit::DIM.with_alpha(0.95f));
        draw_string(list, *ui, {20, h - 4}, _ui->text("game.right"), HorizontalAlignment::Right, w - 40, 13,
                    UiKit::DIM.with_alpha(0.95f));
    }
}

}  // namespace qv
