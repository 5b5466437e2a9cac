// The feedback of every play event, row by row, as the play screen gives it: bursts, rings, cracks,
// line flashes and accents, pop-ups, sounds and vibration; and the grade and halo colours.
#include "game/field/hit_feedback.h"
#include "game/data/palette.h"

#include <gtest/gtest.h>

#include <string>

namespace qv {
namespace {

using K = PlayEventKind;
using T = HitFeedback::Tint;
using P = HitFeedback::Popup;
using S = HitFeedback::Sound;
using H = HitFeedback::Haptic;

// Checks the lookup that turns a play event into feedback, without a layer, sound or screen. The
// small builders make events; HitFeedback::row() picks a row by kind and, where it matters, by
// grade, note kind, quiet flag, view flag or combo, and returns null when the event has no
// feedback. The row holds tints rather than colours, and color() later resolves them from the
// accent and the lane. The tests follow that order: rows first, then events without one, then
// colours.
PlayEvent event(K kind, int grade = -1, NoteKind note = NoteKind::Tap) {
    PlayEvent e;
    e.kind = kind;
    e.grade = grade;
    e.note_kind = note;
    return e;
}

// One event with the row it should give. The cases fill it by position, so a field added or moved
// here must be added or moved in every case, or values of the same type would silently change
// places.
struct Expect {
    const char* name;
    PlayEvent e;
    int particles;
    double power;
    int burst_grade;  // as the layer receives it
    T burst;
    // A radius and width of 0 with tint None stand for no ring.
    double ring, ring_width;
    T ring_tint, crack;
    // Not the same as lines_flash below: this one is set for hits and long notes, while
    // lines_flash goes with the accent on misses and the combo of 100.
    double line_flash;
    T lines_accent;
    double accent_seconds, lines_flash;
    P popup;
    T popup_tint;
    bool timing;
    S sound;
    H haptic;
};

// Carries the same grade as a plain miss. The quiet flag alone takes away the burst, pop-up and
// sound, while the red cracks and line accent stay.
PlayEvent quiet_miss() {
    PlayEvent e = event(K::Miss, 3);
    e.quiet = true;
    return e;
}
// The flag decides whether the break draws cracks; the pop-up appears either way.
PlayEvent break_at_view(bool at_view) {
    PlayEvent e = event(K::Break);
    e.at_view = at_view;
    return e;
}
// The combo selects the row: 25 gives a ring of 120 and no accent, 100 a ring of 280 with a gold
// accent for 1.8 s.
PlayEvent milestone(int combo) {
    PlayEvent e = event(K::Milestone);
    e.combo = combo;
    return e;
}

TEST(HitFeedback, EveryEventGivesItsFeedback) {
    // The grade can change some fields of a row and leave others: a long end with grade 0 has 9
    // particles and a line flash of 0.65, with grade 2 it has 5 and 0.25, yet both keep the ring
    // of 88.
    const Expect cases[] = {
        {"perfect tap", event(K::Hit, 0), 10, 1.0, 0, T::Grade, 94, 2.4, T::Grade, T::None, 0.75, T::None, 0,
         0, P::GradeName, T::Grade, true, S::Hit, H::Hit},
        {"great tap", event(K::Hit, 1), 6, 0.75, 1, T::Grade, 0, 0, T::None, T::None, 0.35, T::None, 0, 0,
         P::GradeName, T::Grade, true, S::Hit, H::Hit},
        {"good tap", event(K::Hit, 2), 3, 0.75, 2, T::Grade, 0, 0, T::None, T::None, 0.12, T::None, 0, 0,
         P::GradeName, T::Grade, true, S::Hit, H::Hit},
        {"hold head", event(K::HoldHead, 1, NoteKind::Hold), 7, 0.8, 1, T::Grade, 0, 0, T::None, T::None, 0.5,
         T::None, 0, 0, P::GradeName, T::Grade, true, S::Hit, H::Hit},
        {"automatic hold start", event(K::LongStart, 0, NoteKind::Hold), 8, 0.9, 0, T::Grade, 0, 0, T::None,
         T::None, 0.6, T::None, 0, 0, P::LongTitle, T::Grade, false, S::Perfect, H::None},
        {"automatic trace start", event(K::LongStart, 0, NoteKind::Trace), 8, 0.9, 0, T::Trace, 0, 0, T::None,
         T::None, 0.6, T::None, 0, 0, P::LongTitle, T::Trace, false, S::Perfect, H::None},
        {"trace combo start", event(K::TraceCombo, 1, NoteKind::Trace), 8, 0.9, 1, T::Trace, 72, 2.0,
         T::Trace, T::None, 0.5, T::None, 0, 0, P::Trace, T::Trace, false, S::Perfect, H::None},
        {"perfect long end", event(K::LongFinish, 0, NoteKind::Hold), 9, 1.0, 0, T::Grade, 88, 2.0, T::Grade,
         T::None, 0.65, T::None, 0, 0, P::GradeName, T::Grade, false, S::Hit, H::None},
        {"good long end", event(K::LongFinish, 2, NoteKind::Trace), 5, 1.0, 2, T::Grade, 88, 2.0, T::Grade,
         T::None, 0.25, T::None, 0, 0, P::GradeName, T::Grade, false, S::Hit, H::None},
        {"missed long end", event(K::LongFinish, 3, NoteKind::Hold), 0, 1.0, 3, T::None, 0, 0, T::None,
         T::Red, 0, T::Red, 0.45, 0.35, P::Miss, T::Red, false, S::None, H::None},
        {"miss", event(K::Miss, 3), 5, 0.7, 2, T::Red, 0, 0, T::None, T::Red, 0, T::Red, 0.45, 0.35, P::Miss,
         T::Red, false, S::Miss, H::None},
        {"quiet miss", quiet_miss(), 0, 1.0, 3, T::None, 0, 0, T::None, T::Red, 0, T::Red, 0.45, 0.35,
         P::None, T::None, false, S::None, H::None},
        {"break with a view", break_at_view(true), 0, 1.0, -1, T::None, 0, 0, T::None, T::Break, 0, T::None,
         0, 0, P::Break, T::Break, false, S::None, H::None},
        {"break without a view", break_at_view(false), 0, 1.0, -1, T::None, 0, 0, T::None, T::None, 0,
         T::None, 0, 0, P::Break, T::Break, false, S::None, H::None},
        {"combo 25", milestone(25), 0, 1.0, -1, T::None, 120, 1.6, T::Gold, T::None, 0, T::None, 0, 0,
         P::Combo, T::Gold, false, S::None, H::Milestone},
        {"combo 100", milestone(100), 0, 1.0, -1, T::None, 280, 3.0, T::Gold, T::None, 0, T::Gold, 1.8, 1.2,
         P::Combo, T::Gold, false, S::None, H::Milestone},
    };
    for (const Expect& c : cases) {
        // Adds the case name to failure messages, since the checks below are shared by the whole
        // table.
        SCOPED_TRACE(c.name);
        const HitFeedback::Row* r = HitFeedback::row(c.e);
        // The pointer is dereferenced from here on, so a missing row must end the test instead of
        // crashing it.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->particles, c.particles);
        // Without particles there is no burst, so its power, grade and tint are not compared, and
        // the values in those cases are fillers.
        if (c.particles > 0) {
            EXPECT_DOUBLE_EQ(r->power, c.power);
            // The burst grade is worked out from row and event together: a miss has grade 3, but
            // its burst is passed on as 2.
            EXPECT_EQ(HitFeedback::burst_grade(*r, c.e), c.burst_grade);
            EXPECT_EQ(r->burst_tint, c.burst);
        }
        EXPECT_DOUBLE_EQ(r->ring_radius, c.ring);
        EXPECT_DOUBLE_EQ(r->ring_width, c.ring_width);
        EXPECT_EQ(r->ring_tint, c.ring_tint);
        EXPECT_EQ(r->crack_tint, c.crack);
        EXPECT_DOUBLE_EQ(r->line_flash, c.line_flash);
        EXPECT_EQ(r->lines_accent, c.lines_accent);
        EXPECT_DOUBLE_EQ(r->accent_seconds, c.accent_seconds);
        EXPECT_DOUBLE_EQ(r->lines_flash, c.lines_flash);
        EXPECT_EQ(r->popup, c.popup);
        EXPECT_EQ(r->popup_tint, c.popup_tint);
        EXPECT_EQ(r->timing, c.timing);
        EXPECT_EQ(r->sound, c.sound);
        EXPECT_EQ(r->haptic, c.haptic);
    }
}

TEST(HitFeedback, TrailSparksAndEventsWithoutFeedback) {
    PlayEvent hold = event(K::TrailSpark, -1, NoteKind::Hold);
    PlayEvent trace = event(K::TrailSpark, -1, NoteKind::Trace);
    // Both rows are dereferenced below. The note kind chooses between them: a hold gives size 2.2
    // with the halo-based tint, a trace 2.4 with its own.
    ASSERT_TRUE(HitFeedback::row(hold) && HitFeedback::row(trace));
    EXPECT_DOUBLE_EQ(HitFeedback::row(hold)->trail_size, 2.2);
    EXPECT_EQ(HitFeedback::row(hold)->trail_tint, T::HoldTrail);
    EXPECT_DOUBLE_EQ(HitFeedback::row(trace)->trail_size, 2.4);
    EXPECT_EQ(HitFeedback::row(trace)->trail_tint, T::Trace);
    // Null is a normal answer that callers have to test for. A lane pulse gets it even with a
    // valid grade.
    EXPECT_EQ(HitFeedback::row(event(K::Hint)), nullptr);
    EXPECT_EQ(HitFeedback::row(event(K::LanePulse, 0)), nullptr);
}

TEST(HitFeedback, Colours) {
    const Color accent = Color::rgb8(0x20, 0x80, 0xC0);
    EXPECT_EQ(HitFeedback::grade_color(0, accent), accent);
    // Grade 0 is the accent itself and grade 1 lies 72% of the way from it to purple. Grades 2 and
    // 3 ignore the accent.
    EXPECT_EQ(HitFeedback::grade_color(1, accent), accent.lerp(palette::PURPLE, 0.72f));
    EXPECT_EQ(HitFeedback::grade_color(2, accent), palette::GOLD);
    EXPECT_EQ(HitFeedback::grade_color(3, accent), palette::RED);
    EXPECT_EQ(HitFeedback::color(T::Trace, accent, 0, 0), palette::PURPLE);
    // Compared as packed bytes with red first and alpha last, so float rounding in the colour does
    // not matter.
    EXPECT_EQ(HitFeedback::color(T::Break, accent, 0, 0).to_rgba8(), 0xFF8FA3FFu);
    EXPECT_EQ(HitFeedback::color(T::Red, accent, 0, 0), palette::RED);
    EXPECT_EQ(HitFeedback::color(T::Gold, accent, 0, 0), palette::GOLD);
    // Halos by key column modulo 4: columns 0..8 give cyan, white, purple, magenta, cyan, ...
    for (int c = 0; c < 9; ++c)
        EXPECT_EQ(HitFeedback::lane_halo(-0.8 + 0.2 * c), palette::HALO_TINTS[static_cast<size_t>(c % 4)])
            << c;
    // Lane 5.0 is pulled back to 0.8, which is column 8 and therefore tint 0.
    EXPECT_EQ(HitFeedback::lane_halo(5.0), HitFeedback::lane_halo(0.8)) << "lanes are clamped";
    // Lane -0.6 is column 1, so the trail colour lies 60% of the way from the accent to the second
    // halo tint.
    EXPECT_EQ(HitFeedback::color(T::HoldTrail, accent, 0, -0.6),
              accent.lerp(HitFeedback::lane_halo(-0.6), 0.6f));
}

}  // namespace
}  // namespace qv
