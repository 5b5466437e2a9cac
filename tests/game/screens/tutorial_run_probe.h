/*
 * Forwards static calls to the read accessors of a running practice, so tests can follow its step,
 * clock, score and notes without changing them. Nothing is stored here: each call reads the state
 * of that moment.
 */
#pragma once
// Reads the tutorial practice's counters and notes; its public face stays its signal and commands.
#include "game/screens/guides/tutorial_run.h"

namespace qv {

struct TutorialRunProbe {
    static int step_index(const TutorialRun& t) { return t.step_index(); }
    static double clock(const TutorialRun& t) { return t.clock(); }
    static double step_elapsed(const TutorialRun& t) { return t.step_elapsed(); }
    static int combo(const TutorialRun& t) { return t.combo(); }
    static int goal_hits(const TutorialRun& t) { return t.goal_hits(); }
    static int misses(const TutorialRun& t) { return t.misses(); }
    static double auto_advance_at(const TutorialRun& t) { return t.auto_advance_at(); }
    static double drag_travel(const TutorialRun& t) { return t.drag_travel(); }
    // Returned by reference, so the list must not be used after the run is gone.
    static const std::vector<TutorialRun::TutorialNote>& notes(const TutorialRun& t) { return t.notes(); }
    static const TutorialRun::Geometry& geometry(const TutorialRun& t) { return t.geometry(); }
    // Not const, because tests press it through its signal.
    static QuorvaleButton* skip_button(const TutorialRun& t) { return t.skip_button(); }
    static int last_grade(const TutorialRun& t) { return t.last_grade(); }
};

}  // namespace qv
