/*
 * Drives the practice through a launched set of services and checks what it counts. Each test
 * builds its own user folder, launch and practice, moves to a step with the next button, then
 * advances the clock to a chosen distance from a note before sending input. Judging, respawning,
 * focus loss, picture loading, the ways out and the geometry are each covered. The order matters:
 * input is judged against the clock as it stands, so time has to be moved first.
 */
#include "game/screens/guides/tutorial_run.h"

#include <gtest/gtest.h>

#include "tutorial_run_probe.h"

#include <algorithm>
#include <cmath>

#include "game/field/field_context.h"
#include "game/field/note_node.h"
#include "game/screens/shell/field_wiring.h"
#include "game/ui_kit/quorvale_button.h"
#include "tests/game/screens/services_fixture.h"

namespace qv {
namespace {

using test::Launch;
using test::UserFolder;

// Puts one practice under a full-window host and records how it ends. The finished handler
// captures `this`, so the object must stay where it was built while the run lives, and the Launch
// it refers to must outlive it.
struct Tutorial {
    Launch& l;
    Control* host = nullptr;
    TutorialRun* run = nullptr;
    // Stays usable after the run has been freed, when `run` would dangle.
    WeakRef<TutorialRun> ref;
    std::vector<bool> results;
    bool seen_at_signal = false;
    explicit Tutorial(Launch& launch) : l(launch) {
        host = l.tree.root()->make_child<Control>("Menu");
        host->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        run = host->add(std::make_unique<TutorialRun>(l.s.data()));
        ref = WeakRef<TutorialRun>(run);
        run->finished.connect(run, [this](bool skipped) {
            results.push_back(skipped);
            // Sampled inside the signal, so a test can tell that the setting was already stored
            // when finished was emitted, not merely some time later.
            seen_at_signal = l.s.game_data->settings().values().tutorial_seen;
        });
        l.frames(1);
    }
    void to_step(int step) {
        // Relies on the step changing within the press itself, as no frame runs inside the loop.
        // The frame after it lets the new step begin, so the clock has already moved a little when
        // this returns.
        while (TutorialRunProbe::step_index(*run) < step) {
            run->next_button()->pressed.emit();
        }
        l.frames(1);
    }
    // The first note still waiting for the player; demonstration notes are passed over. With none
    // left it returns an empty note, so callers should be on an exercise step.
    const TutorialRun::TutorialNote& target() const {
        for (const auto& n : TutorialRunProbe::notes(*run))
            if (!n.done && !n.autoplay) return n;
        static TutorialRun::TutorialNote none;
        return none;
    }
    // Fine steps until the tutorial clock is `offset` from the target's time.
    void until_offset(double offset) {
        // Read once before stepping: a miss on the way may replace the note, and the goal must not
        // move with it.
        const double at = target().t + offset;
        // The last step is cut to the time left, and the loop stops once less than 4 ms remain, so
        // the clock can end up to 4 ms early. The offsets in the tests allow for it: -0.09 may
        // become -0.094, still inside the 96 ms window, and 0.15 may become 0.146, still past 145
        // ms.
        while (TutorialRunProbe::clock(*run) + 0.004 <= at)
            l.tree.step(std::min(1.0 / 60.0, at - TutorialRunProbe::clock(*run)));
    }
    // Notes are placed relative to the geometry's origin, so the origin is added to get a window
    // position. It needs a target that has a node.
    Vec2 target_screen() {
        const auto* v = target().node.get();
        return TutorialRunProbe::geometry(*run).origin + v->position();
    }
};

TEST(TutorialRunTest, TheSkipButtonKeepsItsRightEdgeInsideTheWindowWhateverItsText) {
    struct Case {
        Vec2 viewport;
        const char* lang;
    } cases[] = {{{1920, 1080}, "en"}, {{1920, 1080}, "ru"}, {{1280, 720}, "ru"},
                 {{1920, 1080}, "de"}, {{1920, 1080}, "vi"}, {{1920, 1080}, "fr"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(int(c.viewport.x)));
        UserFolder folder;
        Launch l(c.viewport);
        l.s.locale->set_language(c.lang, false);  // built in this language
        Tutorial t(l);
        l.frames(30);
        const QuorvaleButton* skip = TutorialRunProbe::skip_button(*t.run);
        const Rect2 r = skip->get_global_rect();
        // A longer caption has to grow to the left: in a 1920 px window the edge stays at 1856, in
        // a 1280 px one at 1216.
        EXPECT_NEAR(r.end().x, c.viewport.x - 64.0f, 0.5f) << "its right edge stays 64 px in";
        EXPECT_GE(r.position.x, 0.0f);
        EXPECT_GE(r.size.x + 0.5f, skip->get_combined_minimum_size().x) << "the whole caption fits";
    }
}

TEST(TutorialRunTest, TapJudgingFollowsTheWindows) {
    struct Case {
        double offset;  // seconds from the note's time when the key is pressed
        int grade;      // -1: nothing happens
    };
    // Two cases for each side of the outermost window: 0.13 s is still grade 2, 0.15 s is nothing.
    const Case cases[] = {{-0.04, 0}, {0.04, 0}, {-0.09, 1}, {0.13, 2}, {-0.15, -1}, {0.15, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        UserFolder folder;
        Launch l;
        Tutorial t(l);
        t.to_step(TutorialRun::TAP);
        t.until_offset(c.offset);
        // The key is consumed even when it finds no note.
        EXPECT_TRUE(l.send(test::key_event('K')));
        if (c.grade < 0) {
            EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 0);
            // At 0.15 s the note is out of its window but not yet missed, because a further 0.1 s
            // of grace has to pass first.
            EXPECT_EQ(TutorialRunProbe::misses(*t.run), 0) << "a tap that finds nothing is no miss";
        } else {
            EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 1);
            EXPECT_EQ(TutorialRunProbe::last_grade(*t.run), c.grade);
            // A hit plans the next step 1.1 s later on the step's own clock.
            EXPECT_NEAR(TutorialRunProbe::auto_advance_at(*t.run),
                        TutorialRunProbe::step_elapsed(*t.run) + 1.1, 1e-9);
        }
    }
}

TEST(TutorialRunTest, PointerTapsAboveThreeHundredPixelsNeverHit) {
    UserFolder folder;
    Launch l;
    Tutorial t(l);
    t.to_step(TutorialRun::TAP);
    t.until_offset(0.0);
    const Vec2 at = t.target_screen();
    // Straight above the note and exactly on time, so only the height can refuse it. No frame runs
    // between these presses, which keeps the timing equal for all of them.
    l.send(test::mouse_event({at.x, 299.0f}));
    l.send(test::mouse_event({at.x, 299.0f}, false));
    EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 0);
    l.send(test::mouse_event({at.x + 271.0f, at.y}));
    l.send(test::mouse_event({at.x + 271.0f, at.y}, false));
    EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 0) << "too far across";
    // 300 itself counts. The press is far above the note as well as 200 px beside it, so only the
    // sideways distance is limited.
    l.send(test::mouse_event({at.x + 200.0f, 300.0f}));
    EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 1);
    EXPECT_EQ(TutorialRunProbe::last_grade(*t.run), 0);
}

TEST(TutorialRunTest, MissesRespawnAndTheStepAdvancesAfterAHit) {
    UserFolder folder;
    Launch l;
    Tutorial t(l);
    t.to_step(TutorialRun::TAP);
    // Kept by value, since the note is replaced after the miss.
    const double first = t.target().t;
    l.frames(2 * 60);  // past the window and the grace
    EXPECT_EQ(TutorialRunProbe::misses(*t.run), 1);
    EXPECT_EQ(TutorialRunProbe::combo(*t.run), 0);
    // The miss falls 0.145 + 0.1 = 0.245 s after the note's time and the new note is due 0.85 s
    // after that, 1.095 s in total. The tolerance covers one frame of 1/60 s.
    EXPECT_NEAR(t.target().t, first + 0.145 + 0.1 + 0.85, 0.02) << "respawned 0.85 s ahead of the miss";
    t.until_offset(0.0);
    l.send(test::key_event('A'));
    EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 1);
    // 70 frames are about 1.17 s, just over the 1.1 s wait after a hit.
    l.frames(70);
    EXPECT_EQ(TutorialRunProbe::step_index(*t.run), TutorialRun::DRAG);
}

TEST(TutorialRunTest, DemonstrationsPlayThemselvesAndStepsAdvanceOnTime) {
    UserFolder folder;
    Launch l;
    Tutorial t(l);
    EXPECT_EQ(TutorialRunProbe::notes(*t.run).size(), 3u);
    l.frames(static_cast<int>(4.3 * 60));
    EXPECT_EQ(TutorialRunProbe::step_index(*t.run), TutorialRun::INTRO);
    EXPECT_EQ(TutorialRunProbe::combo(*t.run), 3) << "demonstration hits count for the combo";
    EXPECT_EQ(TutorialRunProbe::misses(*t.run), 0);
    // These few frames carry the clock over the end of the intro, which lies a little after 4.3 s.
    l.frames(10);
    EXPECT_EQ(TutorialRunProbe::step_index(*t.run), TutorialRun::NOTES);
    l.frames(5 * 60 + 5);
    EXPECT_EQ(TutorialRunProbe::step_index(*t.run), TutorialRun::TAP);
    l.frames(30 * 60);
    EXPECT_EQ(TutorialRunProbe::step_index(*t.run), TutorialRun::TAP) << "an exercise waits for the player";
}

TEST(TutorialRunTest, DragTravelCountsOneStreamPerTouch) {
    UserFolder folder;
    Launch l;
    Tutorial t(l);
    t.to_step(TutorialRun::DRAG);
    InputEvent touch;
    touch.kind = InputKind::ScreenTouch;
    touch.pressed = true;
    touch.index = 0;
    touch.position = {1500, 900};  // far from the note: no cover
    l.send(touch);
    InputEvent drag;
    drag.kind = InputKind::ScreenDrag;
    drag.index = 0;
    drag.position = {1530, 900};
    drag.relative = {30, 0};
    InputEvent mouse;  // the same finger seen again as a mouse
    mouse.kind = InputKind::MouseMotion;
    mouse.position = {1530, 900};
    mouse.relative = {30, 0};
    // The finger's drag adds 30, and the mouse motion that mirrors it is ignored while the touch
    // is down; counting both would give 60.
    l.send(drag);
    l.send(mouse);
    EXPECT_DOUBLE_EQ(TutorialRunProbe::drag_travel(*t.run), 30.0);
    InputEvent second = drag;  // a second finger does not add its own travel
    second.index = 1;
    l.send(second);
    EXPECT_DOUBLE_EQ(TutorialRunProbe::drag_travel(*t.run), 30.0);
    l.send(drag);
    EXPECT_DOUBLE_EQ(TutorialRunProbe::drag_travel(*t.run), 60.0) << "outside the window the travel is kept";
    // Inside the window the travel already gathered makes the next motion a hit.
    touch.pressed = false;
    // The finger has to be lifted first, or the mouse motion below would be ignored as its double.
    l.send(touch);
    t.until_offset(-0.02);
    // Only 2 px, added to the 60 already gathered.
    mouse.relative = {2, 0};
    l.send(mouse);
    EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 1);
    // A hit uses up the travel, so the next note starts from zero.
    EXPECT_DOUBLE_EQ(TutorialRunProbe::drag_travel(*t.run), 0.0);
}

TEST(TutorialRunTest, APointerRestingOnTheDragNoteHitsWhenTheWindowOpens) {
    UserFolder folder;
    Launch l;
    Tutorial t(l);
    t.to_step(TutorialRun::DRAG);
    // No travel at all, only a position: the hit has to come from the pointer lying on the note,
    // with no further event.
    t.run->drag_motion(0.0f, TutorialRunProbe::geometry(*t.run).origin);  // resting on the line's centre
    // The hit at about 1.62 s would move the step on at about 2.72 s, so after 2 s its counters
    // can still be read.
    l.frames(2 * 60);  // the window opens at 1.62 s; the step moves on 1.1 s after the hit
    EXPECT_EQ(TutorialRunProbe::goal_hits(*t.run), 1);
    EXPECT_EQ(TutorialRunProbe::last_grade(*t.run), 2) << "taken as the window opens: Good";
    EXPECT_EQ(TutorialRunProbe::misses(*t.run), 0);
}

TEST(TutorialRunTest, FiveSecondsWithoutFocusMakeNoMisses) {
    UserFolder folder;
    Launch l;
    Tutorial t(l);
    t.to_step(TutorialRun::TAP);
    const double clock = TutorialRunProbe::clock(*t.run);
    l.tree.notify_all(NOTIFICATION_APPLICATION_FOCUS_OUT);
    // Far longer than the note needs to be missed, as it would be if the clock ran on without
    // focus.
    l.frames(5 * 60);
    EXPECT_EQ(TutorialRunProbe::misses(*t.run), 0);
    EXPECT_DOUBLE_EQ(TutorialRunProbe::clock(*t.run), clock);
    l.tree.notify_all(NOTIFICATION_APPLICATION_FOCUS_IN);
    // The first step after the return is dropped whatever its length; taken as 5 s it would carry
    // the clock past the note. The frame after it counts again.
    l.tree.step(5.0);  // a long first frame back is skipped whole
    EXPECT_DOUBLE_EQ(TutorialRunProbe::clock(*t.run), clock);
    EXPECT_EQ(TutorialRunProbe::misses(*t.run), 0);
    l.frames(1);
    EXPECT_GT(TutorialRunProbe::clock(*t.run), clock);
}

// Note pictures still being decoded ahead (asked for as the practice was chosen) hold its start a few
// frames at most, its notes hidden and its clock still: once they arrive they are taken as they are,
// and pictures that stay late are decoded by the prebake.
TEST(TutorialRunTest, TheStartWaitsBrieflyForPicturesDecodedAhead) {
    struct Row {
        const char* name;
        int late_frames;  // frames the pictures stay on their way; -1: they never come
    };
    for (const Row& r : {Row{"arrive", 3}, Row{"never", -1}}) {
        SCOPED_TRACE(r.name);
        UserFolder folder;
        Launch l;
        bool late = true;
        int decodes = 0;
        FieldContext::Env env = FieldWiring::field_env(l.s.data());
        // Copied before load_image is replaced, so the wrapper can call the original loader and
        // take_decoded can read pictures without adding to `decodes`.
        const auto file = env.load_image;
        env.load_image = [&decodes, file](std::string_view p) { return ++decodes, file(p); };
        env.decoding_ahead = [&late](std::string_view) { return late; };
        // The halos come with the lines' pictures at start-up; the note pictures once they arrive.
        env.take_decoded = [&late, file](std::string_view p) {
            const bool halo = std::ranges::find(NoteNode::HALO_PATHS, p) != NoteNode::HALO_PATHS.end();
            // An empty image stands for a picture that has not arrived. Halos are handed over even
            // while the others are late.
            return late && !halo ? Image{} : file(p);
        };
        FieldContext field(std::move(env));
        auto* host = l.tree.root()->make_child<Control>("Menu");
        auto* run = host->add(std::make_unique<TutorialRun>(l.s.data(), &field));
        const NoteNode* first = TutorialRunProbe::notes(*run).at(0).node.get();
        ASSERT_NE(first, nullptr);
        int frames = 0;
        for (int i = 0; i < r.late_frames; ++i, ++frames) {
            l.frames(1);
            EXPECT_EQ(decodes, 0) << "nothing decoded on this thread while the pictures are on their way";
            EXPECT_FALSE(field.prebaked());
            EXPECT_FALSE(first->is_visible_in_tree());
            EXPECT_EQ(TutorialRunProbe::clock(*run), 0.0);
        }
        // Row "arrive" now has its pictures; row "never" keeps them late and has to run into the
        // time limit.
        late = r.late_frames < 0;
        while (!field.prebaked() && frames < 60) l.frames(1), ++frames;
        ASSERT_TRUE(field.prebaked(NoteStyle::Standard));
        if (r.late_frames >= 0) {
            // One frame after the arrival is enough to take them: 3 late frames give 4 in all.
            EXPECT_EQ(frames, r.late_frames + 1);
            EXPECT_EQ(decodes, 0) << "the pictures decoded ahead are taken";
        } else {
            // The wait rounded up to whole frames, plus the one that does the decoding.
            EXPECT_LE(frames, static_cast<int>(std::ceil(TutorialRun::PREBAKE_WAIT_S * 60.0)) + 1);
            EXPECT_GT(decodes, 0);
        }
        l.frames(1);
        // The notes appear and the clock starts only after the prebake.
        EXPECT_TRUE(first->is_visible_in_tree());
        EXPECT_GT(TutorialRunProbe::clock(*run), 0.0);
    }
}

TEST(TutorialRunTest, EveryExitCompletesTheTutorialAndReportsOnce) {
    struct Case {
        const char* name;
        bool skipped;
    };
    const Case cases[] = {{"esc", true}, {"skip button", true}, {"close_modal", true}, {"finish", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserFolder folder;
        Launch l;
        Tutorial t(l);
        const std::string name = c.name;
        if (name == "esc") {
            EXPECT_TRUE(l.send(test::key_event(Key::ESCAPE)));
            // The second try comes while the run is closing and must not report again.
            l.send(test::key_event(Key::ESCAPE));
        } else if (name == "skip button") {
            TutorialRunProbe::skip_button(*t.run)->pressed.emit();
        } else if (name == "close_modal") {
            t.run->close_modal();
            t.run->close_modal();
        } else {
            t.to_step(TutorialRun::DONE);
            // On the last step the same button ends the practice, and this is the one exit that
            // reports false.
            EXPECT_EQ(t.run->next_button()->get_meta("loc_key").as_string(), "tut.finish");
            t.run->next_button()->pressed.emit();
            t.run->next_button()->pressed.emit();
        }
        // Time for the run to close and be freed.
        l.frames(20);
        EXPECT_EQ(t.results, std::vector<bool>{c.skipped});
        EXPECT_TRUE(t.seen_at_signal) << "complete comes before finished";
        EXPECT_FALSE(t.ref.valid());
    }
}

TEST(TutorialRunTest, GeometryFollowsTheWindowAndIgnoresTinyOnes) {
    const TutorialRun::Geometry design;
    const auto g = TutorialRun::geometry_for({1280, 720}, design);
    EXPECT_NEAR(g.origin.x, 1280 * 1280 / 1920.0f, 1e-3);
    EXPECT_NEAR(g.origin.y, 720 * 742 / 1080.0f, 1e-3);
    // The nearer side decides: the origin is at 853.3, so 309.3 px are free on the left of it and
    // 402.7 px on the right, and the half width is 309.3.
    EXPECT_NEAR(g.half_width, std::min(g.origin.x - 544.0f, 1280 - 24.0f - g.origin.x), 1e-3);
    EXPECT_NEAR(g.fall, g.origin.y * 560 / 742.0f, 1e-3);
    EXPECT_NEAR(g.vscale, 720 / 1080.0f, 1e-6);
    // Too small to lay out, so the previous geometry is kept.
    const auto kept = TutorialRun::geometry_for({300, 170}, g);
    EXPECT_EQ(kept.origin, g.origin);
    // 616 px would be free here, but the half width is capped at 560. At 900 x 500 only 56 px are
    // free on the left, and it is raised to 200.
    EXPECT_EQ(TutorialRun::geometry_for({1920, 1080}, g).half_width, 560.0f);
    EXPECT_EQ(TutorialRun::geometry_for({900, 500}, g).half_width, 200.0f);
}

}  // namespace
}  // namespace qv
