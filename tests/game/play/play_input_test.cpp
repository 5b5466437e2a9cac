// Input and hit selection: lane keys, presses, flicks, pulse tilt and drag cover.
#include <gtest/gtest.h>

#include <algorithm>

#include "play_loop_probe.h"

#include "game/data/lane_math.h"
#include "game/play/play_simulator.h"
#include "platform/input/key.h"
#include "play_fixture.h"
#include "support/key_event.h"

namespace qv {
namespace {

using test::key_event;
using test::make_field;
using test::note;
using test::RecordingHost;
using test::RecordingView;

std::vector<const PlayEvent*> verdicts(const std::vector<PlayEvent>& log, int note_index) {
    std::vector<const PlayEvent*> out;
    for (const PlayEvent& e : log)
        if (e.note == note_index && (e.kind == PlayEventKind::Hit || e.kind == PlayEventKind::Miss ||
                                     e.kind == PlayEventKind::LongFinish))
            out.push_back(&e);
    return out;
}

// The one verdict of a note: its grade, or -9 when it has none (or more than one).
int verdict_of(const std::vector<PlayEvent>& log, int note_index) {
    const auto v = verdicts(log, note_index);
    return v.size() == 1 ? v[0]->grade : -9;
}

PlaySimulator::Options logged() {
    PlaySimulator::Options o;
    o.keep_events = true;
    return o;
}

// Every note in key column 4, whatever the preparation spread them to.
void same_column(PlayField& field) {
    for (PlayNote& n : field.notes()) n.lane = 0.0;
}

TEST(PlayInput, LaneKeyHitsTheNearestNoteOfItsColumnAndTheEarlierOnATie) {
    struct Case {
        double press;
        int hit;  // note index
    };
    // Notes at 2.0 and 2.06 in one column.
    for (const Case& c : {Case{2.03, 0}, Case{2.031, 1}, Case{2.01, 0}, Case{2.05, 1}}) {
        SCOPED_TRACE(c.press);
        auto field = make_field({note("tap", 2.0), note("tap", 2.06)});
        same_column(*field);
        PlaySimulator sim(*field, logged());
        sim.key(4, true, c.press);
        sim.key(4, false, c.press + 0.01);
        sim.run_until_song(2.1);
        ASSERT_FALSE(verdicts(sim.log(), c.hit).empty());
        EXPECT_EQ(verdicts(sim.log(), c.hit)[0]->kind, PlayEventKind::Hit);
        EXPECT_TRUE(verdicts(sim.log(), 1 - c.hit).empty());
    }
}

TEST(PlayInput, AHeldKeyHitsOnceButCoversDragsAndOtherColumnsStayApart) {
    // In play order: tap 2.0 (column 4), tap 2.0 (column 8, never pressed), tap 2.3, drag 2.6.
    auto field = make_field({note("tap", 2.0), note("tap", 2.3), note("drag", 2.6), note("tap", 2.0, 0.8)});
    same_column(*field);
    field->notes()[1].lane = 0.8;
    PlaySimulator sim(*field, logged());
    sim.key(4, true, 2.0);
    InputEvent repeat = key_event('G', true);
    repeat.echo = true;
    sim.schedule(repeat, sim.usec_at(2.3), sim.usec_at(2.3));
    sim.key(4, true, 2.3);  // a second press without a release: the key is still held
    sim.key(4, false, 3.0);
    sim.run_until_song(3.2);
    EXPECT_EQ(verdict_of(sim.log(), 0), 0);
    EXPECT_EQ(verdict_of(sim.log(), 1), 3);
    EXPECT_EQ(verdict_of(sim.log(), 2), 3);        // never hit by the held key
    ASSERT_EQ(verdicts(sim.log(), 3).size(), 1u);  // covered: resolved when its window opens
    EXPECT_EQ(verdicts(sim.log(), 3)[0]->kind, PlayEventKind::Hit);
    EXPECT_FALSE(sim.loop().lane_down()[4]);
}

TEST(PlayInput, PhysicalCodeFirstThenLogicalAndPausedKeysAreConsumedWithoutEffect) {
    auto field = make_field({note("tap", 2.0)});
    same_column(*field);
    PlayLoop loop(*field);
    loop.start();
    InputEvent e = key_event('Z', true);
    e.physical_keycode = 'G';  // a layout where the G position types Z
    EXPECT_EQ(loop.handle_input(e), PlayInput::Consumed);
    EXPECT_TRUE(loop.lane_down()[4]);
    InputEvent logical = key_event('H', false);
    logical.physical_keycode = Key::F1;  // no lane key at that position: the logical code decides
    EXPECT_EQ(loop.handle_input(logical), PlayInput::Consumed);
    loop.set_paused(true);
    EXPECT_FALSE(loop.lane_down()[4]);  // a pause clears every column
    EXPECT_EQ(loop.handle_input(key_event('G', true)), PlayInput::Consumed);
    EXPECT_FALSE(loop.lane_down()[4]);
    EXPECT_EQ(loop.handle_input(key_event(Key::ESCAPE, true)), PlayInput::TogglePause);
    EXPECT_EQ(loop.handle_input(key_event(Key::ESCAPE, false)), PlayInput::Consumed);
    EXPECT_EQ(loop.handle_input(key_event('P', true)), PlayInput::Ignored);
}

// A field with views, run up to just before `t` so the poses are those a press at t meets.
struct ViewPlay {
    RecordingHost host;
    std::unique_ptr<PlayField> field;
    std::unique_ptr<PlaySimulator> sim;

    explicit ViewPlay(std::vector<ChartNote> notes, PlayConfig config = {}) {
        field = make_field(std::move(notes), config, &host);
        sim = std::make_unique<PlaySimulator>(*field, logged());
        sim->run_until_song(0.6);  // every note's view attached
    }
    RecordingView& view(int i) {
        auto* v = dynamic_cast<RecordingView*>(field->notes()[static_cast<size_t>(i)].view());
        EXPECT_NE(v, nullptr);
        return *v;
    }
    FieldPoint global(FieldPoint local, int slot = PlayNote::SLOT_MID) const {
        return field->slots().slot_to_global(slot, local);
    }
};

TEST(PlayInput, PressScoreWeighsTimingAgainstDistance) {
    // A: 0.02 s off, 100 units away: 0.138 + 0.385. B: on time, 150 units away: 0.577. A wins.
    ViewPlay play({note("tap", 1.98, -0.4), note("tap", 2.0, 0.4)});
    play.view(0).pinned = FieldPoint{100.0, 0.0};
    play.view(1).pinned = FieldPoint{0.0, 150.0};
    play.sim->run_until_song(1.95);
    const FieldPoint at = play.global({0.0, 0.0}, LineSlots::note_slot(play.field->notes()[0]));
    play.sim->mouse(InputKind::MouseButton, true, at, 2.0);
    play.sim->mouse(InputKind::MouseButton, false, at, 2.01);
    play.sim->run_until_song(2.02);
    EXPECT_EQ(verdict_of(play.sim->log(), 0), 0);
    EXPECT_TRUE(verdicts(play.sim->log(), 1).empty());
    // Out of reach: 151 units from a tap whose radius is 150.
    ViewPlay far({note("tap", 2.0)});
    far.view(0).pinned = FieldPoint{151.0, 0.0};
    far.sim->run_until_song(1.95);
    far.sim->mouse(InputKind::MouseButton, true, far.global({0.0, 0.0}), 2.0);
    far.sim->run_until_song(2.05);
    EXPECT_TRUE(verdicts(far.sim->log(), 0).empty());
}

TEST(PlayInput, TouchWidensTheRadii) {
    PlayConfig touch;
    touch.touch = true;
    ViewPlay play({note("tap", 2.0)}, touch);
    play.view(0).pinned = FieldPoint{187.0, 0.0};  // within 150 x 1.25
    play.sim->run_until_song(1.95);
    play.sim->touch(InputKind::ScreenTouch, 0, true, play.global({0.0, 0.0}), 2.0);
    play.sim->run_until_song(2.05);
    EXPECT_EQ(verdict_of(play.sim->log(), 0), 0);
}

// Two fingers on two lanes hold two holds at once; each keeps its own contact, so lifting one breaks
// only the hold under it.
TEST(PlayInput, TwoFingersHoldTwoLanesAndOneLiftingBreaksOnlyItsHold) {
    PlayConfig touch;
    touch.touch = true;
    ViewPlay play({note("hold", 2.0, -0.8, 0.5), note("hold", 2.0, 0.8, 0.5)}, touch);
    // The preparation smooths the second lane towards the first; put it back at the far side, beyond
    // the reach of the first finger (cover radius 220 on touch).
    play.field->notes()[1].lane = 0.8;
    play.view(1).lane_x = 0.8 * PlayLayout::LANE_HALF;
    const FieldPoint left = play.view(0).rest_local(), right = play.view(1).rest_local();
    ASSERT_GT(right.x - left.x, 2.0 * 220.0);
    play.sim->run_until_song(1.95);
    play.sim->touch(InputKind::ScreenTouch, 0, true, play.global(left), 2.0);
    play.sim->touch(InputKind::ScreenTouch, 1, true, play.global(right), 2.0);
    play.sim->touch(InputKind::ScreenTouch, 1, false, play.global(right), 2.2);
    play.sim->touch(InputKind::ScreenTouch, 0, false, play.global(left), 2.6);
    play.sim->run_until_song(2.8);
    EXPECT_EQ(verdict_of(play.sim->log(), 0), 0) << "held to its end";
    EXPECT_EQ(verdict_of(play.sim->log(), 1), 2) << "let go at t + 0.2";
}

TEST(PlayInput, FastDragFlicksButTwoMovesInOneFrameDoNot) {
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> moves;  // (song time, local x); y stays 0
        int expected;                                  // grade, or -9 for no verdict before the deadline
    };
    const std::vector<Case> cases = {
        {"fast drag across", {{1.96, -200.0}, {1.98, -100.0}, {2.0, 0.0}}, 0},
        {"two 1 px moves in one frame", {{1.9901, 1.0}, {1.9902, 2.0}}, -9},
        {"two 1 px moves, same stamp", {{1.9901, 1.0}, {1.9901, 2.0}}, -9},
        {"slow drag", {{1.95, -10.0}, {1.97, -5.0}, {1.99, 0.0}}, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPlay play({note("flick", 2.0)});
        play.view(0).pinned = FieldPoint{0.0, 0.0};
        play.sim->run_until_song(1.4);
        const double start_x = c.moves.front().second < -50.0 ? -400.0 : 0.0;
        // Pressed outside the flick's window, so the press itself cannot hit it.
        play.sim->mouse(InputKind::MouseButton, true, play.global({start_x, 0.0}), 1.5);
        for (const auto& [t, x] : c.moves)
            play.sim->mouse(InputKind::MouseMotion, false, play.global({x, 0.0}), t);
        play.sim->run_until_song(2.1);
        const auto v = verdicts(play.sim->log(), 0);
        EXPECT_EQ(v.empty() ? -9 : v[0]->grade, c.expected);
    }
}

TEST(PlayInput, AFlickAfterAStillHoldReadsAsFastWhenItsMovesArriveTogether) {
    // Held still from 1.0 s, then 30 px every 10 ms (3000 px/s): a flick whether each move is handled
    // as it comes or a slow frame hands all four over at once. Moves 0.15 s apart stay a slow drag.
    struct Case {
        const char* name;
        double step_s;   // between moves
        double deliver;  // song time all moves reach the play; 0: each as it happens
        int hits;        // verdicts of the flick note before its deadline
    };
    const std::vector<Case> cases = {
        {"each move in its own frame", 0.01, 0.0, 1},
        {"all moves in one late frame", 0.01, 2.0, 1},
        {"slow drag, one late frame", 0.15, 2.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ViewPlay play({note("flick", 2.0)});
        play.view(0).pinned = FieldPoint{0.0, 0.0};
        play.sim->mouse(InputKind::MouseButton, true, play.global({0.0, 100.0}), 1.0);
        const double first = 1.99 - 3 * c.step_s;
        for (int i = 0; i < 4; ++i) {
            const double t = first + i * c.step_s;
            const double late = c.deliver > 0.0 ? std::max(c.deliver - t, 0.0) : 0.0;
            play.sim->mouse(InputKind::MouseMotion, false, play.global({0.0, 100.0 - 30.0 * (i + 1)}), t,
                            late);
        }
        play.sim->run_until_song(2.1);
        EXPECT_EQ(verdicts(play.sim->log(), 0).size(), static_cast<size_t>(c.hits));
    }
}

TEST(PlayInput, AFastReleaseFlicksAndAPlainPressHitsFlicksAndDrags) {
    ViewPlay play({note("flick", 2.0, -0.4), note("drag", 2.5, 0.4)});
    play.view(0).pinned = FieldPoint{0.0, 0.0};
    play.view(1).pinned = FieldPoint{600.0, 0.0};
    play.sim->run_until_song(1.9);
    // 120 px in 0.1 s on release: 1200 px/s from press to release.
    play.sim->mouse(InputKind::MouseButton, true, play.global({-300.0, 0.0}), 1.95);
    play.sim->mouse(InputKind::MouseButton, false, play.global({-120.0, 0.0}), 2.05);
    play.sim->run_until_song(2.3);
    EXPECT_EQ(verdict_of(play.sim->log(), 0), 1);  // 0.05 s late: Great
    // The released record still tells where the press went and how fast, for a look back at a press
    // that came and went between two frames.
    const PointerTrack& gone = play.sim->loop().pointer(0);
    EXPECT_FALSE(gone.live);
    EXPECT_GT(gone.pos.x - gone.press.x, 100.0);  // 180 units to the right
    EXPECT_GE(gone.speed, PlayLoop::FLICK_SPEED);
    EXPECT_GE(gone.up_at, gone.down_at);
    play.sim->mouse(InputKind::MouseButton, true, play.global({600.0, 0.0}), 2.45);
    play.sim->run_until_song(2.6);
    const auto drag = verdicts(play.sim->log(), 1);
    ASSERT_EQ(drag.size(), 1u);
    EXPECT_NEAR(drag[0]->delta, -0.05, 1e-6);  // hit by the press itself, not by cover later
}

TEST(PlayInput, PulseTiltCheckOnDesktop) {
    struct Case {
        const char* name;
        int32_t tilt_key;  // held from 1.5 s, or 0
        int expected;
    };
    for (const Case& c : {Case{"no tilt keys", 0, 0}, Case{"E: wrong side", 'E', 2},
                          Case{"Q: right side", 'Q', 0}, Case{"left arrow", Key::LEFT, 0}}) {
        SCOPED_TRACE(c.name);
        ChartNote pulse = note("pulse", 2.0);
        pulse.dir = -1;
        auto field = make_field({pulse});
        same_column(*field);
        PlaySimulator sim(*field, logged());
        if (c.tilt_key) {
            const InputEvent e = key_event(c.tilt_key, true);
            sim.schedule(e, sim.usec_at(1.5), sim.usec_at(1.5));
        }
        sim.key(4, true, 2.0);
        sim.run_until_song(2.2);
        EXPECT_EQ(verdict_of(sim.log(), 0), c.expected);
    }
}

TEST(PlayInput, TiltNeedsAboutOneFifteenthOfASecondToPassTheThreshold) {
    auto field = make_field({});
    PlayLoop loop(*field);
    loop.start();
    loop.handle_input(key_event('Q', true));
    int steps = 0;
    while (loop.tilt() > -10.0) {
        PlayLoopProbe::update_tilt(loop, SongClock::JUDGE_STEP);
        ++steps;
    }
    EXPECT_EQ(steps, 8);  // 150 degrees per second: 10 degrees take 0.067 s
    loop.handle_input(key_event('E', true));
    for (int i = 0; i < 60; ++i) PlayLoopProbe::update_tilt(loop, SongClock::JUDGE_STEP);
    EXPECT_EQ(loop.tilt(), 0.0);  // both sides held: target 0
    PlayConfig mobile;
    mobile.touch = true;  // the mobile layout on desktop: no accelerometer
    auto touch_field = make_field({}, mobile);
    PlayLoop touch_loop(*touch_field);
    touch_loop.start();
    touch_loop.set_accelerometer({-9.81 * 20.0 / 90.0, -9.0, 0.0});
    for (int i = 0; i < 240; ++i) PlayLoopProbe::update_tilt(touch_loop, SongClock::JUDGE_STEP);
    EXPECT_NEAR(touch_loop.tilt(), -20.0, 1e-5);
    touch_loop.set_accelerometer({0.0, 0.0, 0.0});
    for (int i = 0; i < 39; ++i) PlayLoopProbe::update_tilt(touch_loop, SongClock::JUDGE_STEP);
    EXPECT_NEAR(touch_loop.tilt(), -0.5, 1e-5);  // 60 degrees per second back to 0
    PlayLoopProbe::update_tilt(touch_loop, SongClock::JUDGE_STEP);
    PlayLoopProbe::update_tilt(touch_loop, SongClock::JUDGE_STEP);
    EXPECT_EQ(touch_loop.tilt(), 0.0);  // lands on 0, never overshoots
}

TEST(PlayInput, DragCoveredBeforeItsTimeGradesByTheFirstStepInItsWindow) {
    auto field = make_field({note("drag", 2.0)});
    same_column(*field);
    PlaySimulator::Options o = logged();
    o.music = false;  // steps of exactly 1/120 s
    PlaySimulator sim(*field, o);
    sim.loop().handle_input(key_event('G', true));
    sim.run_until_song(2.2);
    const auto v = verdicts(sim.log(), 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_GE(v[0]->delta, -0.05 - 1e-9);
    EXPECT_LT(v[0]->delta, -0.05 + SongClock::JUDGE_STEP);
    EXPECT_EQ(v[0]->grade, -v[0]->delta > 0.048 ? 1 : 0);
}

TEST(PlayInput, HoverCoversDragsButGivesHoldsNoContact) {
    ViewPlay play({note("drag", 2.0), note("hold", 3.0, 0.0, 0.5)});
    play.sim->run_until_song(1.5);
    const FieldPoint rest = play.global(PlayLoopProbe::rest_local(play.sim->loop(), play.field->notes()[0]));
    play.sim->mouse(InputKind::MouseMotion, false, rest, 1.6);  // no button: hover only
    play.sim->run_until_song(3.8);
    ASSERT_EQ(verdicts(play.sim->log(), 0).size(), 1u);
    EXPECT_EQ(verdicts(play.sim->log(), 0)[0]->kind, PlayEventKind::Hit);
    EXPECT_EQ(verdict_of(play.sim->log(), 1), 3);
}

TEST(PlayInput, AutoplayIgnoresPlayInput) {
    auto field = make_field({note("tap", 2.0)});
    same_column(*field);
    PlaySimulator::Options o = logged();
    o.autoplay = true;
    PlaySimulator sim(*field, o);
    sim.key(4, true, 1.9);
    sim.run_until_song(2.1);
    const auto v = verdicts(sim.log(), 0);
    ASSERT_EQ(v.size(), 1u);
    EXPECT_EQ(v[0]->grade, 0);
    EXPECT_GE(v[0]->delta, 0.0);  // played by the loop at its time, not by the early key
    EXPECT_FALSE(sim.loop().lane_down()[4]);
}

}  // namespace
}  // namespace qv
