#pragma once
// Runs the pieces of the judge loop one by one; the loop's public face stays its commands and state.
#include "game/play/play_loop.h"

namespace qv {

struct PlayLoopProbe {
    static void update_notes(PlayLoop& l, double now, double delta) { l.update_notes(now, delta); }
    static void update_energy(PlayLoop& l, double delta) { l.update_energy(delta); }
    static void update_tilt(PlayLoop& l, double delta) { l.update_tilt(delta); }
    static FieldPoint rest_local(const PlayLoop& l, const PlayNote& note) { return l.rest_local(note); }
};

}  // namespace qv
