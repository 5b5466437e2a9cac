#pragma once
// HitFeedback: what the player sees, hears and feels for each event of the play loop. One row per
// kind of event (and, where it matters, per grade or variant): the burst, the ring, the crack, the
// flashes and accents of the lines, the pop-up, the sound and the vibration. The loop's events carry
// only what happened (kind, grade, note kind, lane, time, position); the colours come from here.
//
//   row(event)              the row for one event
//   color(role, accent, e)  a row's colour role for the play's accent and the event
//   grade_color, lane_halo  the play screen's grade colours and the lanes' halo tints
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "game/data/note_kind.h"
#include "game/data/palette.h"
#include "game/play/play_event.h"
#include "platform/core/color.h"

namespace qv {

class HitFeedback {
  public:
    enum class Tint : uint8_t {
        None,
        Grade,      // the grade colour of the row's grade
        Trace,      // the palette's purple
        Break,      // #FF8FA3
        Red,        // the palette's red
        Gold,       // the palette's gold
        HoldTrail,  // the accent blended 60 % toward the lane halo
    };
    enum class Popup : uint8_t {
        None,
        GradeName,  // the grade's name ("judge.perfect" ...)
        Trace,      // "judge.trace"
        Break,      // "judge.break"
        Miss,       // "judge.miss"
        LongTitle,  // "tutorial.note_hold_title" / "tutorial.note_trace_title", in capitals
        Combo,      // "judge.combo" with the combo
    };
    enum class Sound : uint8_t {
        None,
        Hit,      // play_hit with the row's grade (at most Good)
        Perfect,  // play_hit with grade 0
        Miss,     // play_combo_break when a combo of 25 or more was lost, else play_miss
    };
    enum class Haptic : uint8_t { None, Hit, Milestone };

    struct Row {
        PlayEventKind kind = PlayEventKind::Hit;
        // Hit, HoldHead, LongFinish: the grade; Miss: quiet; Break: the note has a view; Milestone: a
        // multiple of 100; LongStart, TrailSpark: a trace.
        int variant = 0;
        int particles = 0;  // burst: none when 0
        double power = 1.0;
        int burst_grade = -1;  // -1: the event's grade
        Tint burst_tint = Tint::None;
        double ring_radius = 0.0;  // before the field scale; none when 0
        double ring_width = 0.0;
        Tint ring_tint = Tint::None;
        Tint crack_tint = Tint::None;    // a miss crack at the position
        double line_flash = 0.0;         // the note's line
        Tint lines_accent = Tint::None;  // every line, for accent_seconds
        double accent_seconds = 0.0;
        double lines_flash = 0.0;  // every line
        Popup popup = Popup::None;
        Tint popup_tint = Tint::None;
        bool timing = false;  // the pop-up shows the timing line
        bool graded = false;  // the HUD styles the pop-up by the event's grade
        Sound sound = Sound::None;
        Haptic haptic = Haptic::None;
        double trail_size = 0.0;  // a trail spark of this size; none when 0
        Tint trail_tint = Tint::None;
    };

    [[nodiscard]] static std::span<const Row> rows();
    // The row of an event; null for events without feedback of their own (hints, lane pulses).
    [[nodiscard]] static const Row* row(const PlayEvent& e);
    [[nodiscard]] static Color color(Tint tint, Color accent, int grade, double lane);
    [[nodiscard]] static Color grade_color(int grade, Color accent);
    [[nodiscard]] static std::array<Color, 4> grade_colors(Color accent);
    [[nodiscard]] static Color lane_halo(double lane);
    // The row's burst grade for an event.
    [[nodiscard]] static int burst_grade(const Row& r, const PlayEvent& e) {
        return r.burst_grade >= 0 ? r.burst_grade : e.grade;
    }

    static constexpr Color TRACE_COLOR = palette::PURPLE;
    static constexpr Color BREAK_COLOR = Color::rgb8(0xFF, 0x8F, 0xA3);
    static constexpr Color GOOD_COLOR = palette::GOLD;
};

}  // namespace qv
