#pragma once
// What the play loop tells its screen: what happened, not how it looks or sounds. The loop keeps the
// backdrop levels and the field's shake; every flash, colour, burst, ring, crack, pop-up, sound and
// vibration an event sets off is looked up in the field's feedback table when the screen reads the
// events, once per frame.
//
//   Hit          a single note's verdict          HoldHead     a hold's head was hit
//   LongStart    automatic play started a long    TraceCombo   a trace's first perfect sample
//   LongFinish   a hold's or trace's verdict      Miss         an unjudged note missed (quiet at the end)
//   Break        a long note broke its combo      Milestone    the combo reached a multiple of 25
//   Hint         a type's first-time hint is due  TrailSpark   a spark along an active long note
//   LanePulse    a lane key hit: its rail column pulses
// `combo_rose` asks for play_combo(combo) (it sounds only at multiples of 25).
#include <cstdint>

#include "game/data/note_kind.h"
#include "game/play/field_point.h"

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
    int note = -1;  // index into the play field's notes, -1 for none
    NoteKind note_kind = NoteKind::Tap;
    double lane = 0.0;
    double time = 0.0;   // the note's chart time
    int grade = -1;      // 0..3 where it applies
    double delta = 0.0;  // signed timing difference (input time - note time)
    FieldPoint pos;      // screen position of the effect
    int combo = 0;       // the combo after the event
    bool combo_rose = false;
    bool quiet = false;              // Miss: settled at the end, no sound, popup or burst
    bool combo_break_sound = false;  // Miss: a combo of 25 or more was lost
    bool at_view = false;            // Break: the note has a view
    int column = -1;                 // LanePulse: the key column
};

}  // namespace qv
