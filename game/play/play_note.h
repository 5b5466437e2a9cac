#pragma once
// One note of a play: the chart note's members (copied, lane and "lineY" already settled by the chart
// preparation) plus the run-time state that judging, scoring and drawing change.
#include "game/data/chart_note.h"
#include "game/play/note_view.h"
#include "platform/core/object.h"

namespace qv {

enum class NoteState : unsigned char {
    pending,  // not yet hit or missed
    active,   // a hold or trace under way
    done,
};

struct PlayNote : ChartNote {
    static constexpr int SLOT_UP = 0, SLOT_MID = 1, SLOT_LOW = 2;

    NoteState state = NoteState::pending;
    double earned = 0.0;           // weight earned so far
    bool verdict_done = false;     // the grade has been counted
    int verdict = -1;              // the grade counted, 0..3
    int head_grade = 0;            // grade of a hold's head press
    bool combo_started = false;    // the long note has added its step to the combo
    bool long_broken = false;      // the long note broke
    int sample_i = 0;              // index of the next sample
    int sample_n = 0;              // samples of a hold or trace; 0 for the others
    double sample_interval = 0.0;  // s between samples (holds and traces)
    double next_sample_at = 0.0;   // song time of the next sample (holds and traces)
    double last_cover_at = 0.0;    // last time the long note was covered
    double weight = 1.0;           // the note's share of the total score
    WeakRef<NoteView> node;        // the attached view, if any
    int slot = SLOT_MID;           // judgment-line slot
    bool slot_live = false;        // keeps its slot's line shown while active

    [[nodiscard]] bool judged() const { return state == NoteState::done || verdict_done; }
    [[nodiscard]] NoteView* view() const { return node.get(); }
};

}  // namespace qv
