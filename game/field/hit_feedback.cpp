/*
 * Holds a constant table that says how the game reacts to play events, and looks rows up in it.
 * Small constexpr builders fill one Row apiece and leave the remaining fields at the struct's
 * defaults, which mean no effect. row() asks variant_of for the event's variant and scans the
 * table, so the variant a builder writes and the one variant_of computes have to agree. Rows name
 * colour roles instead of colours, and color() turns a role into a colour from the accent, grade
 * and lane passed in.
 */
#include "game/field/hit_feedback.h"

#include <algorithm>

#include "game/data/lane_math.h"
#include "game/field/note_node.h"
#include "game/ui_kit/ui_kit.h"

namespace qv {

namespace {

using K = PlayEventKind;
using T = HitFeedback::Tint;
using P = HitFeedback::Popup;
using S = HitFeedback::Sound;
using H = HitFeedback::Haptic;
using Row = HitFeedback::Row;

constexpr Row hit(int grade, int particles, double power, double ring, double ring_width, double flash) {
    Row r;
    r.kind = K::Hit;
    r.variant = grade;
    r.particles = particles;
    r.power = power;
    r.burst_tint = T::Grade;
    r.ring_radius = ring;
    r.ring_width = ring_width;
    // A radius of 0 means no ring, so the tint goes with it: the rows for grades 1 and 2 pass 0
    // and get Tint::None.
    r.ring_tint = ring > 0 ? T::Grade : T::None;
    r.line_flash = flash;
    r.popup = P::GradeName;
    r.popup_tint = T::Grade;
    r.timing = true;
    r.graded = true;
    r.sound = S::Hit;
    r.haptic = H::Hit;
    return r;
}

constexpr Row hold_head(int grade) {
    Row r;
    r.kind = K::HoldHead;
    r.variant = grade;
    r.particles = 7;
    r.power = 0.8;
    r.burst_tint = T::Grade;
    r.line_flash = 0.5;
    r.popup = P::GradeName;
    r.popup_tint = T::Grade;
    r.timing = true;
    r.graded = true;
    r.sound = S::Hit;
    r.haptic = H::Hit;
    return r;
}

constexpr Row long_start(bool trace) {
    Row r;
    r.kind = K::LongStart;
    r.variant = trace ? 1 : 0;
    r.particles = 8;
    r.power = 0.9;
    // Fixes the burst's grade at 0, since burst_grade() falls back to the event's own grade when
    // this is negative.
    r.burst_grade = 0;
    r.burst_tint = trace ? T::Trace : T::Grade;
    r.line_flash = 0.6;
    r.popup = P::LongTitle;
    r.popup_tint = trace ? T::Trace : T::Grade;
    r.sound = S::Perfect;
    return r;
}

constexpr Row trace_combo() {
    Row r;
    r.kind = K::TraceCombo;
    r.particles = 8;
    r.power = 0.9;
    r.burst_grade = 1;
    r.burst_tint = T::Trace;
    r.ring_radius = 72;
    r.ring_width = 2.0;
    r.ring_tint = T::Trace;
    r.line_flash = 0.5;
    r.popup = P::Trace;
    r.popup_tint = T::Trace;
    r.sound = S::Perfect;
    return r;
}

// Every miss: the lines flash red and a crack marks the place.
constexpr Row with_miss_feedback(Row r) {
    r.crack_tint = T::Red;
    r.lines_accent = T::Red;
    r.accent_seconds = 0.45;
    r.lines_flash = 0.35;
    return r;
}

constexpr Row long_finish(int grade) {
    Row r;
    r.kind = K::LongFinish;
    r.variant = grade;
    r.popup_tint = T::Grade;
    r.graded = true;
    // Grade 3 is the missed finish. It returns before the burst, ring and sound are set, so those
    // stay off and the crack and red lines take their place.
    if (grade >= 3) {
        r.popup = P::Miss;
        r.popup_tint = T::Red;
        return with_miss_feedback(r);
    }
    r.particles = grade == 0 ? 9 : 5;
    r.power = 1.0;
    r.burst_tint = T::Grade;
    r.ring_radius = 88;
    r.ring_width = 2.0;
    r.ring_tint = T::Grade;
    r.line_flash = grade == 0 ? 0.65 : 0.25;
    r.popup = P::GradeName;
    r.sound = S::Hit;
    return r;
}

constexpr Row miss(bool quiet) {
    Row r;
    r.kind = K::Miss;
    r.variant = quiet ? 1 : 0;
    // A quiet miss keeps only the crack and the red lines: no burst, pop-up or sound, and graded
    // stays false.
    if (!quiet) {
        r.particles = 5;
        r.power = 0.7;
        r.burst_grade = 2;
        r.burst_tint = T::Red;
        r.popup = P::Miss;
        r.popup_tint = T::Red;
        r.graded = true;
        r.sound = S::Miss;
    }
    return with_miss_feedback(r);
}

constexpr Row break_row(bool at_view) {
    Row r;
    r.kind = K::Break;
    r.variant = at_view ? 1 : 0;
    // The pop-up shows either way, but the crack needs a note with a view.
    r.crack_tint = at_view ? T::Break : T::None;
    r.popup = P::Break;
    r.popup_tint = T::Break;
    return r;
}

constexpr Row milestone(bool hundred) {
    Row r;
    r.kind = K::Milestone;
    r.variant = hundred ? 1 : 0;
    r.ring_radius = hundred ? 280 : 120;
    r.ring_width = hundred ? 3.0 : 1.6;
    r.ring_tint = T::Gold;
    if (hundred) {
        r.lines_accent = T::Gold;
        r.accent_seconds = 1.8;
        r.lines_flash = 1.2;
    }
    r.popup = P::Combo;
    r.popup_tint = T::Gold;
    r.haptic = H::Milestone;
    return r;
}

constexpr Row trail(bool trace) {
    Row r;
    r.kind = K::TrailSpark;
    r.variant = trace ? 1 : 0;
    r.trail_size = trace ? 2.4 : 2.2;
    r.trail_tint = trace ? T::Trace : T::HoldTrail;
    return r;
}

// The row count is part of the type. An entry too many fails to compile; one too few leaves a
// default Row at the end, which reads as Hit with variant 0 and is never reached, because row()
// stops at the first match.
constexpr std::array<Row, 21> ROWS = {
    hit(0, 10, 1.0, 94, 2.4, 0.75),
    hit(1, 6, 0.75, 0, 0, 0.35),
    hit(2, 3, 0.75, 0, 0, 0.12),
    hold_head(0),
    hold_head(1),
    hold_head(2),
    long_start(false),
    long_start(true),
    trace_combo(),
    long_finish(0),
    long_finish(1),
    long_finish(2),
    long_finish(3),
    miss(false),
    miss(true),
    break_row(false),
    break_row(true),
    milestone(false),
    milestone(true),
    trail(false),
    trail(true),
};

// Has to mirror the variants written by the builders. Grades are clamped to 0..3, so 7 becomes 3;
// Hit and HoldHead have rows for 0 to 2, and a 3 there finds no row.
int variant_of(const PlayEvent& e) {
    switch (e.kind) {
        case K::Hit:
        case K::HoldHead:
        case K::LongFinish:
            return std::clamp(e.grade, 0, 3);
        case K::Miss:
            return e.quiet ? 1 : 0;
        case K::Break:
            return e.at_view ? 1 : 0;
        case K::Milestone:
            // The test for a positive combo keeps 0 out, as 0 % 100 is 0 too: 200 gives 1, while
            // 150 and 0 give 0.
            return e.combo > 0 && e.combo % 100 == 0 ? 1 : 0;
        case K::LongStart:
        case K::TrailSpark:
            return e.note_kind == NoteKind::Trace ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace

std::span<const HitFeedback::Row> HitFeedback::rows() {
    return ROWS;
}

const HitFeedback::Row* HitFeedback::row(const PlayEvent& e) {
    const int v = variant_of(e);
    // The pointer returned leads into the constant table, so it stays valid and the caller does
    // not own it.
    for (const Row& r : ROWS)
        if (r.kind == e.kind && r.variant == v) return &r;
    return nullptr;
}

Color HitFeedback::grade_color(int grade, Color accent) {
    switch (grade) {
        case 0:
            return accent;
        case 1:
            // Lies 72 % of the way from the accent to the trace purple, so it still shifts with
            // the accent.
            return accent.lerp(TRACE_COLOR, 0.72f);
        case 2:
            return GOOD_COLOR;
        default:
            return UiKit::RED;
    }
}

std::array<Color, 4> HitFeedback::grade_colors(Color accent) {
    return {grade_color(0, accent), grade_color(1, accent), grade_color(2, accent), grade_color(3, accent)};
}

Color HitFeedback::lane_halo(double lane) {
    // Clamping comes first, so a lane beyond 0.8 on either side gets the tint of 0.8 itself. The
    // four tints then repeat over the columns: column 5 shares tint 1.
    return NoteNode::HALO_TINTS[static_cast<size_t>(lane_column(std::clamp(lane, -0.8, 0.8)) % 4)];
}

Color HitFeedback::color(Tint tint, Color accent, int grade, double lane) {
    switch (tint) {
        case Tint::Grade:
            return grade_color(grade, accent);
        case Tint::Trace:
            return TRACE_COLOR;
        case Tint::Break:
            return BREAK_COLOR;
        case Tint::Red:
            return UiKit::RED;
        case Tint::Gold:
            return UiKit::GOLD;
        case Tint::HoldTrail:
            // The one role that reads the lane; the grade matters to Tint::Grade alone.
            return accent.lerp(lane_halo(lane), 0.6f);
        case Tint::None:
            break;
    }
    return Color{0, 0, 0, 0};
}

}  // namespace qv
