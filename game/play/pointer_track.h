#pragma once
// One pressed pointer on the play field: the mouse (id 0) or a touch (its index + 1). Times are the
// events' own stamps in seconds, so events queued up and handled together keep their real spacing:
// each move read against the last reading, so a flick after a still hold is read at its own speed
// however late its moves are handled. Moves stamped too close together to be read alone widen the
// last reading instead, so two moves handled at once never divide a pixel by a vanishing time.
#include "game/play/field_point.h"

namespace qv {

struct PointerTrack {
    FieldPoint pos;          // current position, screen px
    FieldPoint press;        // position at the press
    double down_time = 0.0;  // stamp of the press, s
    double last_time = 0.0;  // stamp of the last speed reading, s
    double speed = 0.0;      // decaying peak speed, px/s
    bool live = false;
    // Song times of the press and of the release (infinite while pressed): long-note samples ask
    // whether the pointer was down at their own time. A released pointer keeps its last position.
    double down_at = 0.0;
    double up_at = -1.0;

    FieldPoint anchor;          // position at the last speed reading
    FieldPoint reading_anchor;  // where the last reading began, and when
    double reading_time = 0.0;
    bool moved = false;            // moves wait to be read, at the latest by the frame
    double move_time = 0.0;        // stamp of the newest move, s
    double move_input_time = 0.0;  // its song time, for the flick it may make
};

}  // namespace qv
