/*
 * Turns the input mode, the screen size and the note speed into the scales, radii, distances and
 * times of the field. set_mode must come before compute, which reads the touch flag to choose the
 * scale. compute and apply_note_speed can follow in either order, and clear_time combines the
 * results of both.
 */
#include "game/play/play_layout.h"

#include <algorithm>
#include <cmath>

#include "game/data/settings_table.h"

namespace qv {

namespace {

constexpr double NOTE_CLEAR_PX = 100.0;

double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

void PlayLayout::set_mode(bool touch) {
    _touch = touch;
    _line_half_width = touch ? LINE_HALF_MOBILE : LINE_HALF_DESKTOP;
    _radius_mul = touch ? TOUCH_RADIUS_MUL : 1.0;
    _note_scale = touch ? TOUCH_NOTE_SCALE : 1.0;
}

void PlayLayout::compute(double width, double height) {
    // A zero or broken size (a minimised window) keeps the field usable instead of dividing by zero.
    const double w = std::max(finite_or(width, DESIGN_SIZE.x), 1.0);
    const double h = std::max(finite_or(height, DESIGN_SIZE.y), 1.0);
    _stage_base = {w * 0.5, h * LINE_BASE.y / DESIGN_SIZE.y};
    // Touch takes the tighter axis: 1280 x 720 gives 0.667, and very small screens stop at 0.55.
    // Desktop stays at 1.
    _field_scale =
        _touch ? std::clamp(std::min(w / DESIGN_SIZE.x, h / DESIGN_SIZE.y), MIN_FIELD_SCALE, 1.0) : 1.0;
    // Dividing by the scale keeps the travel in unscaled units: at 1280 x 720 on touch, 613.3 /
    // 0.667 is 920 again.
    _approach_dist = _stage_base.y * (APPROACH_DIST / LINE_BASE.y) / _field_scale;
}

double PlayLayout::diff_approach(std::string_view difficulty) {
    if (difficulty == "HD") return 1.5;
    if (difficulty == "IN") return 1.32;
    return 1.75;  // "EZ" and any other key
}

void PlayLayout::apply_note_speed(std::string_view difficulty, double note_speed) {
    const SettingDef& row = SettingsTable::row(SettingKey::NoteSpeed);
    const double speed = std::clamp(finite_or(note_speed, row.fallback.as_real()), row.lo, row.hi);
    _approach_time = diff_approach(difficulty) / speed;
    // HD at speed 1.1 approaches in 1.36 s, so the 2.45 s minimum holds; only approaches above 2.1
    // s lengthen the look-ahead.
    _hint_lead = std::max(_approach_time + 0.35, HINT_LEAD_MIN);
}

double PlayLayout::hit_radius_base(NoteKind kind) {
    switch (kind) {
        case NoteKind::Tap:
            return 150.0;
        case NoteKind::Hold:
            return 156.0;
        case NoteKind::Pulse:
            return 158.0;
        case NoteKind::Drag:
            return 164.0;
        case NoteKind::Flick:
            return 172.0;
        default:
            return DEFAULT_HIT_RADIUS;
    }
}

double PlayLayout::hit_radius_base(std::string_view note_type) {
    const std::optional<NoteKind> kind = note_kind_from_text(note_type);
    return kind ? hit_radius_base(*kind) : DEFAULT_HIT_RADIUS;
}

double PlayLayout::hit_radius(NoteKind kind) const {
    return hit_radius_base(kind) * _radius_mul;
}

double PlayLayout::hit_radius(std::string_view note_type) const {
    return hit_radius_base(note_type) * _radius_mul;
}

double PlayLayout::cover_radius() const {
    return COVER_RADIUS * _radius_mul;
}

double PlayLayout::clear_time() const {
    // The floors keep both divisions finite. With 920 units in 1.59 s the speed is about 578, and
    // 100 units clear in about 0.17 s.
    const double speed = _approach_dist / std::max(_approach_time, 0.05);
    return NOTE_CLEAR_PX / std::max(speed, 1.0);
}

}  // namespace qv
