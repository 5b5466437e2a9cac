/*
 * Shows the tilt as a marker on a horizontal bar, with ticks at the threshold on both sides. State
 * enters through update_state(), which cleans the values, moves the opacity and renews the caption
 * when the direction changes; the drawing and the query methods only read the result. A direction
 * of 0 means that no side is asked for, and the panel fades out.
 */
#include "game/field/tilt_gauge.h"

#include <algorithm>
#include <cmath>

#include "game/field/field_ui.h"
#include "game/ui_kit/ui_kit.h"
#include "platform/ui/label.h"
#include "platform/ui/style_box_flat.h"

namespace qv {

namespace {
constexpr Color WHITE{1, 1, 1, 1};
}

TiltGauge::TiltGauge(const FieldUi& ui) : _ui(&ui) {
    set_mouse_filter(MouseFilter::Ignore);
    set_custom_minimum_size(GAUGE_SIZE);
    set_size(GAUGE_SIZE);
    const std::string first = "PULSE · " + _ui->text("game.tilt_device");
    // As the kit's plain label: the theme's font at the kit's size for the text.
    auto l = std::make_unique<Label>(first);
    l->add_theme_font_size_override("font_size", UiKit::label_font_size(first, 13));
    l->add_theme_color_override("font_color", UiKit::MUTED);
    l->set_horizontal_alignment(HorizontalAlignment::Center);
    l->set_mouse_filter(MouseFilter::Ignore);
    // The label's ownership passes to this control with the move; _caption is only a borrowed
    // pointer for later updates.
    _caption = add(std::move(l));
    _caption->set_position({20, 9});
    _caption->set_size({420, 22});
    // Matches the initial _opacity of 0, so the panel is invisible until update_state() is given a
    // direction.
    set_modulate(Color{1, 1, 1, 0});
}

void TiltGauge::update_state(double p_tilt, double p_threshold, int p_dir, double delta) {
    _tilt = std::isfinite(p_tilt) ? p_tilt : 0.0;
    // A non-finite threshold becomes 10. The upper limit of 20 lies below FULL_SCALE, which keeps
    // the ticks inside the bar's ends.
    _threshold = std::clamp(std::isfinite(p_threshold) ? p_threshold : 10.0, 4.0, 20.0);
    _dir = p_dir < 0 ? -1 : p_dir > 0 ? 1 : 0;
    const double target = _dir != 0 ? 1.0 : 0.0;
    const double step = 4.5 * (std::isfinite(delta) ? std::max(delta, 0.0) : 0.0);
    // A full fade takes about 0.22 s (1 / 4.5). The min and max stop it exactly at the target,
    // however long the frame was.
    _opacity = _opacity < target ? std::min(target, _opacity + step) : std::max(target, _opacity - step);
    set_modulate(Color{1, 1, 1, static_cast<float>(_opacity)});
    // The text is formed only when the direction changes, with the threshold of that moment
    // rounded to a whole number: 12.5 reads 13.
    if (_dir != _seen_dir) {
        _seen_dir = _dir;
        if (_dir != 0) {
            const std::string action = _ui->text(_ui->desktop() ? "game.tilt_key" : "game.tilt_device");
            const std::string side = _ui->text(_dir < 0 ? "game.tilt_left" : "game.tilt_right");
            const Variant args[] = {Variant(action), Variant(side),
                                    Variant(static_cast<int64_t>(std::lround(_threshold)))};
            const std::string text = _ui->text("game.tilt_format", args);
            if (text != _caption->text()) _caption->set_text(text);
            _caption->add_theme_color_override("font_color", VALID);
        } else {
            // The last text stays and only turns muted, so the caption remains readable during the
            // fade.
            _caption->add_theme_color_override("font_color", UiKit::MUTED);
        }
    }
    if (_opacity > 0.004) queue_redraw();
}

bool TiltGauge::tilt_valid() const {
    // With direction -1 and threshold 10, a tilt of -10 is valid, while -9 and 12 are not.
    return _dir != 0 && _tilt * _dir > 0 && std::fabs(_tilt) >= _threshold;
}

float TiltGauge::marker_x() const {
    // At a width of 460, a tilt of 12 gives 230 + 0.5 x 170 = 315; beyond 24 either way the marker
    // stops at 60 or 400.
    return size().x * 0.5f + std::clamp(static_cast<float>(_tilt) / FULL_SCALE, -1.0f, 1.0f) * BAR_HALF;
}

float TiltGauge::threshold_px() const {
    // The default threshold of 10 gives about 70.8 px.
    return std::clamp(static_cast<float>(_threshold) / FULL_SCALE, 0.05f, 1.0f) * BAR_HALF;
}

void TiltGauge::_draw(DrawList& list) {
    StyleBoxFlat panel;
    panel.bg_color = Color{0.02f, 0.035f, 0.07f, 0.82f};
    panel.set_corner_radius_all(12);
    panel.set_border_width_all(1);
    panel.border_color = WHITE.with_alpha(0.08f);
    panel.draw(list, Rect2{{0, 0}, size()});
    const float cx = size().x * 0.5f, cy = 62;
    list.draw_line({cx - BAR_HALF, cy}, {cx + BAR_HALF, cy}, WHITE.with_alpha(0.14f), 4);
    list.draw_line({cx, cy - 9}, {cx, cy + 9}, WHITE.with_alpha(0.22f), 1.2f);
    const float th = threshold_px();
    // The band runs from the centre to the threshold on the side asked for; with direction 0
    // neither is drawn.
    if (_dir < 0) list.draw_rect(Rect2{{cx - th, cy - 3}, {th, 6}}, accent.with_alpha(0.36f));
    if (_dir > 0) list.draw_rect(Rect2{{cx, cy - 3}, {th, 6}}, accent.with_alpha(0.36f));
    for (float x : {cx - th, cx + th})
        list.draw_line({x, cy - 12}, {x, cy + 12}, accent.with_alpha(0.8f), 1.8f);
    const Color mc = tilt_valid() ? VALID : INVALID;
    const Vec2 m{marker_x(), cy};
    list.draw_circle(m, 12, mc.with_alpha(0.12f));
    list.draw_circle(m, 7, mc.with_alpha(0.95f));
    list.draw_circle(m, 2.4f, WHITE);
    for (float x : {cx - BAR_HALF, cx + BAR_HALF})
        list.draw_line({x, cy + 18}, {x, cy + 23}, WHITE.with_alpha(0.2f), 1);
}

}  // namespace qv
