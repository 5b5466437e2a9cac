/*
 * Chooses a note kind's windows, widens them for touch and grades a time difference by the first
 * bound it fits. The overloads taking text only resolve the kind and forward, so both forms give
 * the same grades.
 */
#include "game/play/judge_rules.h"

#include "game/data/palette.h"

namespace qv {

JudgeWindow JudgeRules::window_for(NoteKind kind, bool touch) {
    JudgeWindow w = kind == NoteKind::Pulse  ? PULSE_WINDOW
                    : kind == NoteKind::Drag ? DRAG_WINDOW
                                             : DEFAULT_WINDOW;
    if (touch) {
        // Single-precision sums: the touch boundaries depend on it.
        w.perfect = w.perfect + TOUCH_BONUS;
        w.great = w.great + TOUCH_BONUS;
        w.good = w.good + TOUCH_BONUS;
    }
    return w;
}

double JudgeRules::good_window(NoteKind kind, double assist_delta, bool touch) {
    // The assist is added in double, after the single-precision touch bonus.
    return static_cast<double>(window_for(kind, touch).good) + assist_delta;
}

int JudgeRules::grade_time(double delta, NoteKind kind, double assist_delta, bool touch) {
    const JudgeWindow w = window_for(kind, touch);
    // Expects an absolute difference: a negative one would normally pass here as PERFECT. The
    // bounds are tried from narrow to wide, so 0.1 s without assist or touch is GREAT for a pulse
    // (0.105) but GOOD for a tap (0.096 is exceeded).
    if (delta <= static_cast<double>(w.perfect) + assist_delta) return PERFECT;
    if (delta <= static_cast<double>(w.great) + assist_delta) return GREAT;
    // The same sum as good_window, so whatever passes that filter grades 0..2.
    if (delta <= static_cast<double>(w.good) + assist_delta) return GOOD;
    // A NaN difference fails each comparison and also ends here. MISS is never returned.
    return NONE;
}

JudgeWindow JudgeRules::window_for(std::string_view note_type, bool touch) {
    return window_for(note_kind_from_text(note_type).value_or(NoteKind::Tap), touch);
}

double JudgeRules::good_window(std::string_view note_type, double assist_delta, bool touch) {
    return good_window(note_kind_from_text(note_type).value_or(NoteKind::Tap), assist_delta, touch);
}

int JudgeRules::grade_time(double delta, std::string_view note_type, double assist_delta, bool touch) {
    return grade_time(delta, note_kind_from_text(note_type).value_or(NoteKind::Tap), assist_delta, touch);
}

Color JudgeRules::grade_color(int grade, Color accent) {
    switch (grade) {
        case PERFECT:
            return accent;
        case GREAT:
            return palette::PURPLE;
        case GOOD:
            return palette::GOLD;
        default:
            return palette::RED;
    }
}

}  // namespace qv
