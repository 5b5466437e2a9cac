#pragma once
// The motion of one judgment-line slot: its chart events eased by smoothstep spans, plus a gentle
// two-sine drift and a rotation sway. Queries move a cursor forward; an earlier time rewinds it, so
// any sequence of times gives the same states as fresh evaluations.
#include <span>
#include <vector>

#include "game/data/line_event.h"
#include "game/play/field_point.h"
#include "game/play/line_state.h"

namespace qv {

class LineMotion {
  public:
    [[nodiscard]] static double smooth(double f) { return f * f * (3.0 - 2.0 * f); }
    // The events that drive one slot: those for every line (negative "line") and those for it.
    [[nodiscard]] static std::vector<LineEvent> events_for_line(std::span<const LineEvent> events, int line);

    void reset();  // no events; cursor back to the start
    void configure(std::vector<LineEvent> events, FieldPoint amplitude, FieldPoint frequency,
                   FieldPoint phase, double rotation_amplitude = 0.0);

    LineState& state_at(double t, LineState& out);  // fills out and returns it
    [[nodiscard]] double drift_x(double t) const;
    [[nodiscard]] double drift_y(double t) const;

    [[nodiscard]] const std::vector<LineEvent>& events() const { return _events; }
    [[nodiscard]] FieldPoint amplitude() const { return _amp; }
    [[nodiscard]] FieldPoint frequency() const { return _freq; }
    [[nodiscard]] FieldPoint phase() const { return _phase; }
    [[nodiscard]] double rotation_amplitude() const { return _rot_amp; }
    [[nodiscard]] size_t cursor() const { return _cursor; }

  private:
    std::vector<LineEvent> _events;
    FieldPoint _amp;
    FieldPoint _freq;
    FieldPoint _phase;
    double _rot_amp = 0.0;
    size_t _cursor = 0;
    double _cursor_time = -1.0;
};

}  // namespace qv
