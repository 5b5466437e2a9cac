#pragma once
// One sanitised note of a difficulty. The typed members are the ones the game reads; every other
// member of the file's note object rides along in `extra` (a "path" on a tap, say).
#include <string>
#include <vector>

#include "game/data/note_kind.h"
#include "platform/core/variant.h"

namespace qv {

struct TracePoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const TracePoint&) const = default;
};

struct ChartNote {
    NoteKind kind = NoteKind::Tap;  // "type" of the file
    double t = 0.0;                // seconds, 0..1800
    double lane = 0.0;             // one of the nine lanes -0.8..0.8
    double line_y = 0.0;           // "lineY": design pixels off the judgment line, -180..180
    int line = -1;                 // -1: the play screen picks; 0..2: a line slot
    double dur = 0.0;              // hold and trace: (0.001, 60]; every other type 0
    std::vector<TracePoint> path;  // trace only: 2..256 points
    int dir = 1;                   // pulse only: tilt side, -1 or 1
    VariantDict extra;             // members of the file the game does not read itself

    [[nodiscard]] bool is_hold() const { return kind == NoteKind::Hold; }
    [[nodiscard]] bool is_trace() const { return kind == NoteKind::Trace; }
    [[nodiscard]] bool is_pulse() const { return kind == NoteKind::Pulse; }
};

}  // namespace qv
