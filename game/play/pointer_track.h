#pragma once
// One pressed pointer on the play field: the mouse (id 0) or a touch (its index + 1). Times are the
// events' own stamps in seconds, so events queued up and handled together keep their real spacing.
// The moves of one frame are folded into one speed reading, so two moves handled in the same frame
// never divide a pixel by a vanishing time.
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

    FieldPoint anchor;             // position at the last speed reading
    bool moved = false;            // moves wait for this frame's reading
    double move_time = 0.0;        // stamp of the newest move, s
    double move_input_time = 0.0;  // its song time, for the flick it may make
};

}  // namespace qv
