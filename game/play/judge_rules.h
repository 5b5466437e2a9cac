#pragma once
// Timing windows of every note type and the grading of a timing difference. Stateless: constants and
// static functions only.
//
// The windows are single-precision on purpose: several grade boundaries sit on the float rounding of
// these constants (0.048f lies above 0.048, 0.145f below 0.145), so a double table or a float delta
// would move them.
#include <string_view>

#include "game/data/note_kind.h"
#include "platform/core/color.h"

namespace qv {

struct JudgeWindow {
    float perfect = 0.0f;
    float great = 0.0f;
    float good = 0.0f;
    constexpr bool operator==(const JudgeWindow&) const = default;
};

class JudgeRules {
  public:
    JudgeRules() = delete;

    enum Grade : int { PERFECT = 0, GREAT = 1, GOOD = 2, MISS = 3, NONE = -1 };

    static constexpr JudgeWindow DEFAULT_WINDOW = {0.048f, 0.096f,
                                                   0.145f};  // tap, hold, flick, trace, others
    static constexpr JudgeWindow PULSE_WINDOW = {0.055f, 0.105f, 0.15f};
    static constexpr JudgeWindow DRAG_WINDOW = {0.048f, 0.1f, 0.18f};
    static constexpr float TOUCH_BONUS = 0.005f;  // added to each bound in touch mode

    // The type's triple (the default row for a type without one), raised by the bonus with `touch`.
    [[nodiscard]] static JudgeWindow window_for(NoteKind kind, bool touch = false);
    // The widest distance from a note's time at which an input still hits it.
    [[nodiscard]] static double good_window(NoteKind kind, double assist_delta, bool touch = false);
    // 0, 1 or 2 for an absolute difference within the windows (bounds inclusive), else -1.
    [[nodiscard]] static int grade_time(double delta, NoteKind kind, double assist_delta, bool touch = false);
    // The same, for a type given as text (a text naming no kind takes the default row).
    [[nodiscard]] static JudgeWindow window_for(std::string_view note_type, bool touch = false);
    [[nodiscard]] static double good_window(std::string_view note_type, double assist_delta,
                                            bool touch = false);
    [[nodiscard]] static int grade_time(double delta, std::string_view note_type, double assist_delta,
                                        bool touch = false);
    // The accent for 0, then violet, yellow, and red for anything else.
    [[nodiscard]] static Color grade_color(int grade, Color accent);
};

}  // namespace qv
