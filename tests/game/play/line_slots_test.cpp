/*
 * Steps LineSlots through time with fake lines attached and compares opacity, position, accents,
 * palette steps, shake and transforms with worked numbers. The fixture builds the slots, attaches
 * three recording lines and sets the accents; use() then supplies events and allowed slots, and
 * run() feeds frames to update(). Results are read either from what the fakes recorded or from the
 * accessors of LineSlots. The fixture owns the lines, while LineSlots only follows their life
 * tokens, so a line may be destroyed first. Frame times are passed in as arguments, which keeps
 * the results independent of the clock.
 */
#include "game/play/line_slots.h"
#include "game/data/palette.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace qv {
namespace {

constexpr int UP = PlayNote::SLOT_UP, MID = PlayNote::SLOT_MID, LOW = PlayNote::SLOT_LOW;

// Records the last value of each setter and counts the calls that matter per frame or per change.
// Its life token comes from the Object base, so destroying the fake expires the token LineSlots
// watches.
struct FakeLine : Object, JudgmentLineView {
    std::weak_ptr<Object::Life> life_token() const override { return Object::life_token(); }
    void set_curve(double c) override { curve = c; }
    void set_flat_draw(bool f) override { flat = f; }
    void set_line_opacity(double o) override { opacity = o; }
    void set_line_visible(bool v) override { visible = v; }
    void update_visual(double, double e) override {
        ++updates;
        energy = e;
    }
    void advance_palette() override { ++palette_steps; }
    void set_accent(Color c, double d) override {
        accent = c;
        accent_seconds = d;
        ++accents;
    }
    // Keeps the strongest flash, so a weaker later call cannot hide an earlier one.
    void hit_flash(double s) override { flash = std::max(flash, s); }

    double curve = 0, opacity = 0, energy = 0, accent_seconds = 0, flash = 0;
    bool flat = false, visible = false;
    int updates = 0, palette_steps = 0, accents = 0;
    Color accent;
};

const Color ACCENT = palette::CYAN;
const Color MAGENTA = palette::MAGENTA;

// A line of -1 addresses all slots; 0 to 2 address a single one.
LineEvent split_at(double t, int split, int line = -1) {
    LineEvent e;
    e.t = t;
    e.split = split;
    e.line = line;
    return e;
}

class LineSlotsTest : public ::testing::Test {
  protected:
    // Also called by hand inside tests that need a fresh start. The slots are replaced before the
    // old lines are destroyed, so the new object never refers to them.
    void SetUp() override {
        slots = LineSlots{};
        lines.clear();
        slots.set_bpm(150.0);
        slots.set_stage({960, 745}, 1.0);
        // 560 is the half width of the bow: a curve of 80 gives -80 at the centre and 0 from 560
        // outwards.
        slots.build(560.0);
        for (int i = 0; i < 3; ++i) {
            lines.push_back(std::make_unique<FakeLine>());
            slots.set_line(i, lines.back().get());
        }
        slots.set_accents(ACCENT, MAGENTA);
    }
    // Events and allowed slots as the chart preparation leaves them.
    void use(std::vector<LineEvent> events, SlotList allowed) {
        slots.configure_motions(events, 150.0, 1.0);
        slots.set_allowed_slots(allowed);
    }
    // The end is exclusive, and t is summed up from dt, so the last frame lies up to one dt before
    // it. Three seconds are about 180 frames, and with 15 % of the way covered per frame the
    // remaining distance is far below the 1e-3 tolerance.
    void run(double from, double to, double dt = 1.0 / 60.0) {
        for (double t = from; t < to; t += dt) slots.update(t, dt, 0.5);
    }
    FakeLine& line(int i) { return *lines[static_cast<size_t>(i)]; }

    LineSlots slots;
    // Held by pointer because set_line() receives raw addresses while the vector is still growing;
    // storing the lines by value would move them.
    std::vector<std::unique_ptr<FakeLine>> lines;
};

// The number after the slots is how many of them are in use.
const SlotList ALL{{UP, MID, LOW}, 3};
const SlotList MID_ONLY{{MID}, 1};

TEST_F(LineSlotsTest, WithoutEventsOnlyTheMiddleLineShowsAndSlotsRestAtTheirOffsets) {
    use({}, MID_ONLY);
    run(0.0, 3.0);
    EXPECT_NEAR(line(MID).opacity, 1.0, 1e-3);
    EXPECT_LT(line(UP).opacity, 0.01);
    EXPECT_FALSE(line(UP).visible);
    EXPECT_TRUE(line(MID).visible);
    EXPECT_FALSE(line(MID).flat);
    for (int i = 0; i < 3; ++i) {
        // Drift and sway only: at most 26 px and 16 px around the offset.
        EXPECT_LE(std::abs(slots.holder(i).position.x), 26.0);
        EXPECT_LE(std::abs(slots.holder(i).position.y - LineSlots::SLOT_OFFSET_Y[static_cast<size_t>(i)]),
                  16.0);
        EXPECT_LE(std::abs(slots.holder(i).rotation_deg), 1.5);
    }
}

TEST_F(LineSlotsTest, OpacityTargetsBySplit) {
    struct Case {
        int split;
        SlotList allowed;
        std::array<double, 3> alpha;  // UP, MID, LOW after settling
    };
    const Case cases[] = {
        {0, ALL, {0, 1.0, 0}},
        {1, ALL, {0.62, 0, 0.62}},
        {2, ALL, {0.72, 1.0, 0.72}},
        {1, MID_ONLY, {0, 0.62, 0}},  // one line allowed: the middle one, dimmed and flat
    };
    for (const Case& c : cases) {
        // Each case needs opacities that start from zero and a clock that may begin at 0 again.
        SetUp();
        use({split_at(0.0, c.split)}, c.allowed);
        run(0.0, 3.0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(slots.alpha(i), c.alpha[static_cast<size_t>(i)], 1e-3)
                << "split " << c.split << " slot " << i;
        // Any split other than 0 flattens the middle line, even when it is the only one allowed.
        EXPECT_EQ(line(MID).flat, c.split != 0);
    }
}

// Split 1 gives MID a goal of 0, so the 0.62 comes from the live note alone. The slot_live flag on
// the note makes repeated marks and releases harmless; without it the count would reach 2 and then
// drift away from the real number of notes.
TEST_F(LineSlotsTest, ALongNoteKeepsItsLineShown) {
    use({split_at(0.0, 1)}, ALL);
    PlayNote hold;
    hold.slot = MID;
    slots.mark_slot_active(hold);
    slots.mark_slot_active(hold);  // counted once
    EXPECT_EQ(slots.live_count(MID), 1);
    run(0.0, 3.0);
    EXPECT_NEAR(slots.alpha(MID), 0.62, 1e-3);
    slots.mark_slot_released(hold);
    slots.mark_slot_released(hold);
    EXPECT_EQ(slots.live_count(MID), 0);
    run(3.0, 6.0);
    EXPECT_LT(slots.alpha(MID), 0.01);

    PlayNote stray;
    stray.slot = 7;  // outside the slots: only the flag changes
    slots.mark_slot_active(stray);
    EXPECT_TRUE(stray.slot_live);
    slots.mark_slot_released(stray);
    EXPECT_FALSE(stray.slot_live);
}

TEST_F(LineSlotsTest, OpacityStepIsAClampedPerFrameWeight) {
    use({}, MID_ONLY);
    slots.update(0.0, 1.0 / 60.0, 0.5);
    EXPECT_NEAR(slots.alpha(MID), 0.15, 1e-12);  // 15 % of the way per frame at 60 fps
    // The time jumps by 0.1 s while dt stays at 1/60 s, so the expected 0.2775 shows that the
    // weight comes from dt and not from the difference between the times.
    slots.update(0.1, 1.0 / 60.0, 0.5);
    EXPECT_NEAR(slots.alpha(MID), 0.15 + 0.85 * 0.15, 1e-12);
    SetUp();
    use({}, MID_ONLY);
    // A weight of 0.15 per 1/60 s grows to 4.5 over 0.5 s, and clamping it to 1 gives exactly the
    // goal.
    slots.update(0.0, 0.5, 0.5);  // a long frame lands on the goal, never past it
    EXPECT_EQ(slots.alpha(MID), 1.0);
    slots.update(0.5, -0.2, 0.5);  // a backwards frame does not move it away
    EXPECT_EQ(slots.alpha(MID), 1.0);
}

TEST_F(LineSlotsTest, AccentOnEverySplitChangeAndTheFirstFrame) {
    use({split_at(0.0, 0), split_at(2.0, 1), split_at(4.0, 0)}, ALL);
    slots.update(0.0, 0.016, 0.5);
    EXPECT_EQ(line(UP).accents, 1);
    EXPECT_EQ(line(UP).accent, ACCENT);
    EXPECT_EQ(line(UP).accent_seconds, 2.2);
    // No split changes before 2.0 s, so the count has to stay at the one accent of the first
    // frame.
    run(0.016, 1.9);
    EXPECT_EQ(line(LOW).accents, 1);
    run(1.9, 2.1);
    EXPECT_EQ(line(LOW).accents, 2);
    EXPECT_EQ(line(LOW).accent, MAGENTA);
    run(2.1, 4.1);
    EXPECT_EQ(line(MID).accents, 3);
    EXPECT_EQ(line(MID).accent, ACCENT);
}

// Bars begin at 0, 1.6 and 3.2 s; the next one, at 4.8 s, lies beyond the run. The first frame
// counts as entering bar 0.
TEST_F(LineSlotsTest, PaletteStepsOncePerBar) {
    use({}, MID_ONLY);  // 150 bpm: a bar of four beats lasts 1.6 s
    run(0.0, 4.0);
    EXPECT_EQ(line(MID).palette_steps, 3);  // bars 0, 1 and 2
    EXPECT_EQ(line(UP).palette_steps, 3);   // every line, shown or not
}

TEST_F(LineSlotsTest, LinesTakeTheStateCurveAndUpdateEveryFrame) {
    LineEvent bend = split_at(0.0, 0);
    bend.curve = 80.0;
    use({bend}, MID_ONLY);
    run(0.0, 0.5);
    EXPECT_EQ(line(UP).curve, 80.0);
    EXPECT_EQ(slots.slot_curve(UP), 80.0);
    EXPECT_EQ(line(LOW).updates, line(MID).updates);
    EXPECT_EQ(line(MID).energy, 0.5);
    EXPECT_DOUBLE_EQ(slots.slot_curve_y(MID, 0.0), -80.0);
    // 280 is half of 560, so the bow keeps 1 - 0.25 of its depth: -80 * 0.75 = -60.
    EXPECT_DOUBLE_EQ(slots.slot_curve_y(MID, 280.0), -60.0);
    EXPECT_EQ(slots.slot_curve_y(MID, 900.0), 0.0);
    // A slot index outside the three reads as a flat line instead of failing.
    EXPECT_EQ(slots.slot_curve(5), 0.0);
    PlayNote n;
    n.slot = LOW;
    slots.flash_line(n, 0.35);
    EXPECT_EQ(line(LOW).flash, 0.35);
}

// Drift reaches 26 px at most, so a slot moved by 300 stays above 274 and an unmoved one stays
// below 30. The two limits therefore tell moved and unmoved slots apart whatever the drift phase
// is.
TEST_F(LineSlotsTest, EventsForOneLineMoveOnlyThatSlot) {
    LineEvent far = split_at(0.0, 0, LOW);
    far.x = 300.0;
    use({far}, MID_ONLY);
    slots.update(1.0, 0.016, 0.5);
    EXPECT_LT(std::abs(slots.holder(UP).position.x), 30.0);
    EXPECT_LT(std::abs(slots.holder(MID).position.x), 30.0);
    EXPECT_GT(slots.holder(LOW).position.x, 270.0);
    far.line = -1;
    use({far}, MID_ONLY);
    slots.update(1.0, 0.016, 0.5);
    for (int i = 0; i < 3; ++i) EXPECT_GT(slots.holder(i).position.x, 270.0);
}

TEST_F(LineSlotsTest, DriftAmplitudeFollowsTheFieldScale) {
    // The amplitude is divided by the field scale: 26 / 0.55 = 47.27 and 16 / 0.55 = 29.09. Once
    // the stage scales it by 0.55 again, the drift covers the same 26 and 16 px on the screen.
    slots.configure_motions({}, 150.0, 0.55);
    EXPECT_NEAR(slots.motion(UP).amplitude().x, 47.27, 0.01);
    EXPECT_NEAR(slots.motion(UP).amplitude().y, 29.09, 0.01);
    EXPECT_DOUBLE_EQ(slots.motion(LOW).frequency().x, 0.15625);
    EXPECT_DOUBLE_EQ(slots.motion(LOW).frequency().y, 0.15625 * 0.83);
    // The phase is multiplied by the slot index, 2 for LOW, which keeps the slots from swaying in
    // step.
    EXPECT_DOUBLE_EQ(slots.motion(LOW).phase().x, 1.73 * 2);
    EXPECT_DOUBLE_EQ(slots.motion(LOW).phase().y, 2.31 * 2 + 0.6);
    EXPECT_EQ(slots.motion(LOW).rotation_amplitude(), 1.5);
}

TEST_F(LineSlotsTest, ShakeOffsetsAndTurnsTheRootThenDecays) {
    use({}, MID_ONLY);
    // Raises add up but are capped: 0.7 + 0.7 ends at 1.0.
    slots.raise_shake(0.7);
    slots.raise_shake(0.7);
    EXPECT_EQ(slots.shake(), 1.0);
    double max_offset = 0.0;
    double t = 0.0;
    for (int i = 0; i < 10; ++i, t += 0.01) {
        slots.update(t, 0.01, 0.5);
        const FieldPoint p = slots.root().position;
        max_offset = std::max({max_offset, std::abs(p.x - 960.0), std::abs(p.y - 745.0)});
        EXPECT_LE(std::abs(p.x - 960.0), 5.0);
        // shake() is read after update(), so the turn has to be computed from the already decayed
        // value.
        EXPECT_DOUBLE_EQ(slots.root().rotation, std::sin(75.0 * t) * 0.012 * slots.shake());
    }
    // Guards against a shake that never moves the root, which the upper limit above would accept.
    EXPECT_GT(max_offset, 0.5);
    // Each step of 0.01 s takes off 0.032, or 3.2 per second. The 0.68 left here is gone after
    // about 0.21 s, well within the next run, and the root must then be back exactly on the stage
    // position.
    EXPECT_NEAR(slots.shake(), 1.0 - 10 * 0.032, 1e-9);
    run(t, t + 0.5, 0.01);
    EXPECT_EQ(slots.shake(), 0.0);
    EXPECT_EQ(slots.root().position, (FieldPoint{960, 745}));
    EXPECT_EQ(slots.root().rotation, 0.0);
}

TEST_F(LineSlotsTest, ParallaxTarget) {
    LineEvent e = split_at(0.0, 0);
    e.x = 100.0;
    use({e}, MID_ONLY);
    slots.configure_motions(std::vector<LineEvent>{e}, 150.0, 1.0);
    slots.update(2.0, 0.016, 0.5);
    const LineState& mid = slots.state(MID);
    // The target follows the state of MID at 55 % and adds a slow sway that depends on the time
    // alone.
    EXPECT_DOUBLE_EQ(slots.parallax_target().x, mid.x * 0.55 + 16.0 * std::sin(0.54));
    EXPECT_DOUBLE_EQ(slots.parallax_target().y, mid.y * 0.55 + 9.0 * std::cos(0.38));
}

TEST_F(LineSlotsTest, TransformsThroughTheRotatedHolder) {
    // A slot turned 90 degrees at (100, -120) under a root at (960, 745), scale 0.5, unturned.
    LineEvent e = split_at(0.0, 0);
    e.x = 100.0;
    e.rot = 30.0;
    slots.configure_motions(std::vector<LineEvent>{e}, 150.0, 1.0);
    slots.set_stage({960, 745}, 0.5);
    LineMotion& m = slots.motion(UP);
    LineEvent turned = e;
    turned.rot = 90.0;
    // Replaces the motion of UP after configure_motions(), which would otherwise overwrite it.
    // Zero drift and zero rotation amplitude make exact expectations possible.
    m.configure({turned}, {0, 0}, {0, 0}, {0, 0}, 0.0);
    slots.update(1.0, 0.016, 0.5);
    // Local (10, 0) turns to (0, 10), the holder shifts it to (100, -110), the scale halves it to
    // (50, -55), and the root moves it to (1010, 690).
    const FieldPoint g = slots.slot_to_global(UP, {10.0, 0.0});
    EXPECT_NEAR(g.x, 960.0 + 0.5 * 100.0, 1e-9);
    EXPECT_NEAR(g.y, 745.0 + 0.5 * (-120.0 + 10.0), 1e-9);  // local +x points down the screen

    // Round trips at 30 degrees and scale 0.55, with the root turned by a shake.
    slots.set_stage({704, 485.6}, 0.55);
    slots.raise_shake(1.0);
    // The tiny dt keeps nearly all of the shake, so the root is clearly turned while the round
    // trips are measured.
    slots.update(1.02, 0.001, 0.5);
    ASSERT_NE(slots.root().rotation, 0.0);
    // -1 and 9 name no slot; the two transforms must still undo each other there.
    for (int slot : {UP, MID, LOW, -1, 9})
        for (FieldPoint p :
             {FieldPoint{0, 0}, FieldPoint{384, -920}, FieldPoint{-1500, 240}, FieldPoint{3.3, 7.7}}) {
            const FieldPoint back = slots.slot_to_local(slot, slots.slot_to_global(slot, p));
            EXPECT_NEAR(back.x, p.x, 1e-4) << slot;
            EXPECT_NEAR(back.y, p.y, 1e-4) << slot;
            const FieldPoint screen{p.x + 500, p.y + 300};
            const FieldPoint again = slots.slot_to_global(slot, slots.slot_to_local(slot, screen));
            EXPECT_NEAR(again.x, screen.x, 1e-4);
            EXPECT_NEAR(again.y, screen.y, 1e-4);
        }
    EXPECT_NEAR(slots.holder(MID).rotation_deg, 30.0, 1.6);
}

TEST(LineSlots, WithoutHoldersTheRootAloneTransforms) {
    LineSlots slots;
    // With no holders built, only scale and position apply: 100 + 0.5 * 10 = 105 and 200 + 0.5 *
    // 20 = 210.
    slots.set_stage({100, 200}, 0.5);
    const FieldPoint g = slots.slot_to_global(MID, {10, 20});
    EXPECT_EQ(g, (FieldPoint{105, 210}));
    EXPECT_EQ(slots.slot_curve(MID), 0.0);
    EXPECT_EQ(slots.line(MID), nullptr);
}

TEST(LineSlots, AFreedLineIsForgotten) {
    LineSlots slots;
    slots.build(560.0);
    auto l = std::make_unique<FakeLine>();
    slots.set_line(MID, l.get());
    EXPECT_EQ(slots.line(MID), l.get());
    // Destroying the line is enough: LineSlots sees the expired token and returns null without
    // being told.
    l.reset();
    EXPECT_EQ(slots.line(MID), nullptr);
    slots.update(0.0, 0.016, 0.5);  // nothing to call into
}

// The value is -curve * (1 - (x / half)²), and 0 from the half width outwards. At 410 of 820 the
// factor is 0.75, and a negative curve turns the sign.
TEST(LineSlots, BowFormula) {
    EXPECT_EQ(LineSlots::bow(0.0, 100.0, 560.0), -100.0);
    EXPECT_EQ(LineSlots::bow(560.0, 100.0, 560.0), 0.0);
    EXPECT_EQ(LineSlots::bow(-2000.0, 100.0, 560.0), 0.0);
    EXPECT_DOUBLE_EQ(LineSlots::bow(410.0, -50.0, 820.0), 50.0 * 0.75);
    EXPECT_EQ(LineSlots::bow(0.5, 100.0, 0.0), -75.0);  // half width at least 1
}

}  // namespace
}  // namespace qv
