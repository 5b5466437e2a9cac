/*
 * Runs the line slots frame by frame: update evaluates each slot's motion, turns it into a holder
 * pose, fades the lines in and out, and composes the root pose with the shake. The middle slot's
 * split decides for all slots which lines show, how opaque they are and which accent they take.
 * The coordinate transforms and curve queries read the poses and states left by the latest update,
 * so they lag until it runs. Build comes before set_line, since it replaces every slot and with it
 * the line reference.
 */
#include "game/play/line_slots.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "game/play/play_chart.h"

namespace qv {

namespace {

constexpr double DEG = std::numbers::pi / 180.0;

// With y pointing down a positive angle turns clockwise: (1, 0) turned by 90 degrees becomes (0,
// 1).
FieldPoint rotate(FieldPoint p, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

}  // namespace

// The result is negative for a positive curve because y points down. Curve 40 and half width 560
// at x = 280 give u = 0.5 and a bow of -30; at the ends and beyond it is 0. The lower limit on the
// half width prevents a division by zero.
double LineSlots::bow(double x, double curve, double half_width) {
    const double u = std::clamp(x / std::max(half_width, 1.0), -1.0, 1.0);
    return -curve * (1.0 - u * u);
}

double LineSlots::target_opacity(int split, int slot) {
    if (split == 1) return 0.62;
    if (split == 2) return slot == PlayNote::SLOT_MID ? 1.0 : 0.72;
    return 1.0;
}

// Configures the motions with the stored bpm and root scale, so set_bpm and set_stage count here
// only if called earlier.
void LineSlots::build(double line_half_width) {
    _line_half_width = line_half_width;
    for (size_t i = 0; i < _slots.size(); ++i) {
        Slot& s = _slots[i];
        s = Slot{};
        s.holder.position = {0.0, SLOT_OFFSET_Y[i]};
    }
    _built = true;
    configure_motions({}, _bpm, _root.scale);
}

void LineSlots::set_line(int slot, JudgmentLineView* line) {
    if (valid(slot)) _slots[static_cast<size_t>(slot)].line = line;
}

void LineSlots::configure_motions(std::span<const LineEvent> events, double bpm, double field_scale) {
    // A non-finite bpm counts as 150 and a slow one as at least 40. At 120 bpm a beat is 0.5 s, so
    // the cycle takes 8 s and main is 0.125.
    const double beat = 60.0 / std::max(std::isfinite(bpm) ? bpm : 150.0, 40.0);
    const double main = 1.0 / std::max(16.0 * beat, 0.5);  // one drift cycle per 16 beats
    // Drift is in root units and is later multiplied by the root's scale, so dividing here keeps
    // its size on screen: at scale 0.5 the 26 px become 52 units. The floor of 0.2 limits the
    // enlargement to five times.
    const double inverse_scale = 1.0 / std::max(field_scale, 0.2);
    const FieldPoint amp = {DRIFT_AMPLITUDE_X * inverse_scale, DRIFT_AMPLITUDE_Y * inverse_scale};
    for (int i = 0; i < MAX_SLOTS; ++i) {
        LineMotion& m = _slots[static_cast<size_t>(i)].motion;
        m.reset();
        // The phases differ by slot index so that the lines don't sway in step.
        m.configure(LineMotion::events_for_line(events, i), amp, {main, 0.83 * main},
                    {1.73 * i, 2.31 * i + 0.6}, ROTATION_SWAY);
    }
}

// Drift amplitudes keep the scale last given to configure_motions; a new scale reaches them only
// through another call to it.
void LineSlots::set_stage(FieldPoint stage_base, double field_scale) {
    _stage_base = stage_base;
    _root.position = stage_base;
    _root.scale = field_scale;
}

void LineSlots::set_bpm(double bpm) {
    _bpm = std::isfinite(bpm) ? bpm : 150.0;
    _spb = 60.0 / std::max(_bpm, 1.0);
}

// Only stores the colours. Update hands one to the lines when the middle split changes, which
// includes the first update because _last_split starts at -1.
void LineSlots::set_accents(Color accent, Color split_accent) {
    _accent = accent;
    _split_accent = split_accent;
}

void LineSlots::raise_shake(double amount) {
    // NaN would pass through the clamp and stay in _shake, spoiling the root's rotation from then
    // on.
    if (std::isfinite(amount)) _shake = std::clamp(_shake + amount, 0.0, 1.0);
}

void LineSlots::update(double now, double delta, double energy) {
    FieldPoint offset;
    if (_shake > 0.001) {
        const double r1 = _rng.randf_range(-1.0, 1.0), r2 = _rng.randf_range(-1.0, 1.0);
        offset = {r1 * 5.0 * _shake, r2 * 5.0 * _shake};
        // The offset uses the value before this decay and the root's rotation the value after it.
        // A full shake of 1 fades in about 0.31 s.
        _shake = std::max(_shake - 3.2 * delta, 0.0);
    }
    for (size_t i = 0; i < _slots.size(); ++i) {
        Slot& s = _slots[i];
        const LineState& st = s.motion.state_at(now, s.state);
        s.holder.position = {st.x, st.y + SLOT_OFFSET_Y[i]};
        s.holder.rotation_deg = st.rot;
        // The reference is weak, so it is checked at each use; a slot without a drawn line still
        // keeps its state, pose and opacity.
        if (JudgmentLineView* l = s.line.get()) l->set_curve(st.curve);
    }
    // Read after the loop above, so the split belongs to this frame and not the previous one.
    const LineState& mid = _slots[PlayNote::SLOT_MID].state;
    const SlotList shown = PlayChart::slots_for_split(mid.split, _allowed);
    // A per-frame weight: a long frame lands on the goal instead of overshooting it.
    const double weight = std::clamp(9.0 * delta, 0.0, 1.0);
    for (int i = 0; i < MAX_SLOTS; ++i) {
        Slot& s = _slots[static_cast<size_t>(i)];
        // A slot the split no longer shows stays up while a long note on it is live.
        const bool alive = shown.contains(i) || s.live > 0;
        const double goal = alive ? target_opacity(mid.split, i) : 0.0;
        // At 60 frames a second the weight is 0.15, so a line fading in to 1 goes 0, 0.15, 0.2775
        // and so on.
        s.alpha += (goal - s.alpha) * weight;
        if (JudgmentLineView* l = s.line.get()) {
            l->set_line_opacity(s.alpha);
            l->set_line_visible(s.alpha > 0.01);
            l->set_flat_draw(mid.split != 0);
            l->update_visual(delta, energy);
        }
    }
    _root.position = {_stage_base.x + offset.x, _stage_base.y + offset.y};
    _root.rotation = std::sin(75.0 * now) * 0.012 * _shake;

    const double bar = std::floor(now / (4.0 * _spb));
    // At 150 bpm a bar lasts 1.6 s, so time 3.3 is in bar 2. Testing for a difference rather than
    // an increase makes a jump back step the palette too, and a jump over several bars steps it
    // once.
    if (bar != _last_bar) {
        _last_bar = bar;
        for (Slot& s : _slots)
            if (JudgmentLineView* l = s.line.get()) l->advance_palette();
    }
    _parallax = {mid.x * 0.55 + 16.0 * std::sin(0.27 * now), mid.y * 0.55 + 9.0 * std::cos(0.19 * now)};
    if (mid.split != _last_split) {
        _last_split = mid.split;
        const Color c = mid.split > 0 ? _split_accent : _accent;
        for (Slot& s : _slots)
            if (JudgmentLineView* l = s.line.get()) l->set_accent(c, SPLIT_ACCENT_SECONDS);
    }
}

const LineState& LineSlots::state(int slot) const {
    return _slots[static_cast<size_t>(valid(slot) ? slot : PlayNote::SLOT_MID)].state;
}

const LineSlots::HolderPose& LineSlots::holder(int slot) const {
    return _slots[static_cast<size_t>(valid(slot) ? slot : PlayNote::SLOT_MID)].holder;
}

double LineSlots::alpha(int slot) const {
    return valid(slot) ? _slots[static_cast<size_t>(slot)].alpha : 0.0;
}

int LineSlots::live_count(int slot) const {
    return valid(slot) ? _slots[static_cast<size_t>(slot)].live : 0;
}

LineMotion& LineSlots::motion(int slot) {
    return _slots[static_cast<size_t>(valid(slot) ? slot : PlayNote::SLOT_MID)].motion;
}

int LineSlots::note_slot(const PlayNote& note) {
    return valid(note.slot) ? note.slot : PlayNote::SLOT_MID;
}

JudgmentLineView* LineSlots::line(int slot) const {
    return valid(slot) ? _slots[static_cast<size_t>(slot)].line.get() : nullptr;
}

void LineSlots::flash_line(const PlayNote& note, double strength) {
    if (JudgmentLineView* l = note_line(note)) l->hit_flash(strength);
}

double LineSlots::slot_curve(int slot) const {
    return _built && valid(slot) ? _slots[static_cast<size_t>(slot)].state.curve : 0.0;
}

double LineSlots::slot_curve_y(int slot, double x) const {
    return bow(x, slot_curve(slot), _line_half_width);
}

// The order is holder rotation, holder position, root scale, root rotation, root position. With no
// rotation, a holder at (0, 120), scale 0.5 and the root at (960, 745), the local point (100, 0)
// becomes (100, 120), then (50, 60), then (1010, 805).
FieldPoint LineSlots::slot_to_global(int slot, FieldPoint local) const {
    FieldPoint p = local;
    if (_built && valid(slot)) {
        const HolderPose& h = _slots[static_cast<size_t>(slot)].holder;
        p = rotate(p, h.rotation_deg * DEG);
        p = {p.x + h.position.x, p.y + h.position.y};
    }
    p = rotate({p.x * _root.scale, p.y * _root.scale}, _root.rotation);
    return {p.x + _root.position.x, p.y + _root.position.y};
}

// Undoes the steps of slot_to_global in reverse. Dividing by the scale after turning back is exact
// because the scale is the same on both axes. Change the two methods together.
FieldPoint LineSlots::slot_to_local(int slot, FieldPoint global) const {
    // A zero scale cannot be undone; the root's origin stands for every point then.
    const double scale = _root.scale != 0.0 ? _root.scale : 1.0;
    FieldPoint p = rotate({global.x - _root.position.x, global.y - _root.position.y}, -_root.rotation);
    p = {p.x / scale, p.y / scale};
    if (_built && valid(slot)) {
        const HolderPose& h = _slots[static_cast<size_t>(slot)].holder;
        p = rotate({p.x - h.position.x, p.y - h.position.y}, -h.rotation_deg * DEG);
    }
    return p;
}

// The flag on the note makes repeated calls count once. The note's slot must not change until
// release, or the wrong count would drop.
void LineSlots::mark_slot_active(PlayNote& note) {
    if (note.slot_live) return;
    note.slot_live = true;
    if (valid(note.slot)) ++_slots[static_cast<size_t>(note.slot)].live;
}

void LineSlots::mark_slot_released(PlayNote& note) {
    if (!note.slot_live) return;
    note.slot_live = false;
    if (valid(note.slot)) {
        int& live = _slots[static_cast<size_t>(note.slot)].live;
        // Build sets the counts to 0 while a note may still carry its flag, so a late release must
        // not go below zero.
        live = std::max(live - 1, 0);
    }
}

}  // namespace qv
