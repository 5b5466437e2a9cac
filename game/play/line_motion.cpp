/*
 * Turns a slot's chart events and a free-running drift into one line state per query time. The
 * filtered events handed to configure must be in time order, because state_at walks a cursor over
 * them and stops at the first one still ahead. It takes the pose from the event at the cursor,
 * eases it towards the following one, then adds the two drifts and the sway. Those additions
 * depend on time alone, so a slot without events still moves.
 */
#include "game/play/line_motion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

namespace {

constexpr double TAU = 2.0 * std::numbers::pi;
constexpr double GOLDEN = 1.618;

}  // namespace

// Keeps the input order, so a list sorted by time stays sorted for the cursor.
std::vector<LineEvent> LineMotion::events_for_line(std::span<const LineEvent> events, int line) {
    std::vector<LineEvent> out;
    for (const LineEvent& e : events)
        if (e.line < 0 || e.line == line) out.push_back(e);
    return out;
}

// Amplitude, frequency and phase stay as they were, so drift goes on until configure replaces
// them.
void LineMotion::reset() {
    _events.clear();
    _cursor = 0;
    _cursor_time = -1.0;
}

void LineMotion::configure(std::vector<LineEvent> events, FieldPoint amplitude, FieldPoint frequency,
                           FieldPoint phase, double rotation_amplitude) {
    _events = std::move(events);
    _amp = amplitude;
    _freq = frequency;
    _phase = phase;
    _rot_amp = rotation_amplitude;
    _cursor = 0;
    _cursor_time = -1.0;
}

LineState& LineMotion::state_at(double t, LineState& out) {
    LineState s;
    if (!_events.empty()) {
        // Written so that a NaN time also rewinds: the cursor is never left ahead of a later query.
        if (!(t >= _cursor_time)) _cursor = 0;
        _cursor_time = t;
        while (_cursor + 1 < _events.size() && _events[_cursor + 1].t <= t) ++_cursor;
        // Before the first event the cursor is 0 and the easing factor clamps to 0, so the first
        // event's pose already holds.
        const LineEvent& prev = _events[_cursor];
        const LineEvent& next = _cursor + 1 < _events.size() ? _events[_cursor + 1] : prev;
        s.curve = prev.curve;
        s.split = prev.split;  // steps at the event's time, never eases
        s.x = prev.x;
        s.y = prev.y;
        s.rot = prev.rot;
        if (&next != &prev && next.t > prev.t) {
            // The ease fills the last next.dur seconds before the next event, never starting
            // before the previous one. With events at 10 and 12 and dur 0.5 it runs from 11.5; at
            // 11.625 the fraction is 0.25 and smooth gives 0.156. A dur of 0.001 or less eases
            // across the whole gap.
            const double start = next.dur > 0.001 ? std::max(prev.t, next.t - next.dur) : prev.t;
            const double span = std::max(next.t - start, 0.001);
            const double f = smooth(std::clamp((t - start) / span, 0.0, 1.0));
            s.x = prev.x + (next.x - prev.x) * f;
            s.y = prev.y + (next.y - prev.y) * f;
            s.rot = prev.rot + (next.rot - prev.rot) * f;
            s.curve = prev.curve + (next.curve - prev.curve) * f;
        }
    }
    s.x += drift_x(t);
    s.y += drift_y(t);
    s.rot += _rot_amp * std::sin(TAU * _freq.x * 0.37 * t + 0.5 * _phase.x);
    out = s;
    return out;
}

double LineMotion::drift_x(double t) const {
    if (_amp.x <= 0.01 || _freq.x <= 0.0001) return 0.0;
    const double w1 = TAU * _freq.x;
    const double w2 = TAU * _freq.x * GOLDEN;
    // The weights add up to 1, so the drift stays within plus or minus _amp.x.
    return _amp.x * (0.72 * std::sin(w1 * t + _phase.x) + 0.28 * std::sin(w2 * t + 1.7 * _phase.x));
}

double LineMotion::drift_y(double t) const {
    if (_amp.y <= 0.01 || _freq.y <= 0.0001) return 0.0;
    const double w1 = TAU * _freq.y * 0.83;
    const double w2 = TAU * _freq.y * GOLDEN * 0.61;
    return _amp.y * (0.72 * std::sin(w1 * t + _phase.y) + 0.28 * std::sin(w2 * t + 2.3 * _phase.y));
}

}  // namespace qv
