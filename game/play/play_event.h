#pragma once
// What the play loop tells its screen. The loop itself flashes and tints the lines, shakes the field
// and keeps the backdrop levels; everything else that a verdict sets off (sounds, vibration, bursts,
// rings, pop-ups, hints) the screen does when it reads these events, once per frame.
//
//   kind        sound (AudioDirector)                haptics           burst / ring / popup
//   Hit         play_hit(min(grade,2), note)         hit(grade, combo) by grade; ring on Perfect; name +
//   delta HoldHead    play_hit(min(grade,2), "hold")       hit(grade, combo) 7, 0.8; name + delta LongStart
//   play_hit(0, note)                    -                 8, 0.9; "HOLD"/"TRACE" title TraceCombo
//   play_hit(0, "trace")                 -                 8, 0.9, violet; ring 72; "TRACE" LongFinish
//   play_hit(min(grade,2)) unless Miss   -                 9 or 5 + ring 88; name; Miss: red popup Miss
//   combo_break_sound ? combo break : miss, none when quiet; miss crack, red burst + popup unless quiet Break
//   -                                    -                 crack + "BREAK" popup Milestone   -
//   milestone(combo)  gold ring (big at x100) + "%d COMBO" Hint        -                                    -
//   first-time hint of the note's type TrailSpark  -                                    - trail dot at pos in
//   `color`, `size` LanePulse   -                                    -                 key rail column
//   `column` pulses in `color`
// `combo_rose` asks for play_combo(combo) (it sounds only at multiples of 25).
#include <cstdint>

#include "game/play/field_point.h"
#include "platform/core/color.h"

namespace qv {

enum class PlayEventKind : uint8_t {
    Hit,
    HoldHead,
    LongStart,
    TraceCombo,
    LongFinish,
    Miss,
    Break,
    Milestone,
    Hint,
    TrailSpark,
    LanePulse,
};

struct PlayEvent {
    PlayEventKind kind = PlayEventKind::Hit;
    int note = -1;        // index into the play field's notes, -1 for none
    int grade = -1;       // 0..3 where it applies
    double delta = 0.0;   // signed timing difference (input time - note time), 0 without a timing line
    bool timing = false;  // the popup shows the timing line
    FieldPoint pos;       // screen position of the effect
    Color color;          // grade colour (or the event's own colour)
    int combo = 0;        // the combo after the event
    bool combo_rose = false;
    bool quiet = false;              // Miss: settled at the end, no sound, popup or burst
    bool combo_break_sound = false;  // Miss: a combo of 25 or more was lost
    int column = -1;                 // LanePulse: the key column
    double size = 0.0;               // TrailSpark: dot size; Milestone: ring radius before the field scale
    bool crack = false;              // Break: a miss crack at pos (the note has a view)
};

}  // namespace qv
