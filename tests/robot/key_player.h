#pragma once
// Plays a chart by lane keys at the notes' times. The times follow the game's song clock as the
// observer reports it against the monotonic clock, not the wall clock: the dummy audio driver runs a
// few percent fast, and a schedule by the wall clock would drift by seconds over a song.
#include "player.h"

namespace qv::robot {

struct KeyPlay {
    double late = 0.0;        // s added to every press
    double until_song = 1e9;  // stop pressing at this song time
    int pressed = 0;          // notes pressed
};

// Presses every note from now to `until_song`; returns once the last press is released.
void play_by_keys(Player& p, KeyPlay& play, double seconds_limit);

}  // namespace qv::robot
