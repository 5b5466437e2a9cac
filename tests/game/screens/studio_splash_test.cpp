/*
 * Runs the startup splash on a stepped clock and checks when it ends, what it does to the music
 * bus and how it lays out its picture. One harness struct builds a splash with a chosen video
 * source and records the clock and the bus level at the moment the finished signal fires. Most
 * tests then release the splash, step frames until that signal arrives and compare the recorded
 * values. The splash is gone a couple of frames later, so anything read from it must be read
 * earlier. The last test needs no harness, because the picture rectangle depends on the window
 * size alone.
 */
#include "game/screens/startup/studio_splash.h"

#include <gtest/gtest.h>

#include "platform/render/canvas_layer.h"
#include "platform/video/video_stream_player.h"
#include "platform/video/video_stream_theora.h"
#include "support/media_encode.h"
#include "tests/game/screens/overlay_fixture.h"

namespace qv {
namespace {

using test::OverlayHarness;

// The signal handler captures this, so a run must stay where it was built, neither copied nor
// moved.
struct SplashRun {
    OverlayHarness h;
    // Dangles once the splash has been freed; after that, only ref may be asked.
    StudioSplash* splash = nullptr;
    WeakRef<StudioSplash> ref;
    int finished = 0;
    double finished_at = -1;
    float level_at_finish = 0;
    int music = -1;

    // A clip takes precedence over with_player, which matters only when clip is null.
    explicit SplashRun(bool with_player, std::shared_ptr<VideoStreamTheora> clip = nullptr) {
        music = h.audio.add_bus("Music");
        // A level other than 0 dB lets the tests tell a true restore from a reset to full volume.
        h.audio.set_bus_volume_db(music, -3.0f);
        StudioSplash::Options o;
        if (clip) {
            o.make_player = [clip] {
                auto p = std::make_unique<VideoStreamPlayer>();
                p->set_stream(clip);
                return p;
            };
        } else if (with_player) {
            // A player whose clip never starts: the probe finds it not playing at position 0.
            o.make_player = [] { return std::make_unique<VideoStreamPlayer>(); };
        } else {
            // The return type is spelled out because a bare nullptr would give the lambda the
            // wrong type.
            o.make_player = [] { return std::unique_ptr<VideoStreamPlayer>(); };
        }
        o.load_logo = [] { return std::shared_ptr<Texture>(); };
        auto* layer = h.tree.root()->make_child<CanvasLayer>("SplashLayer");
        layer->set_layer(120);
        splash = layer->add(std::make_unique<StudioSplash>(std::move(o)));
        ref = WeakRef<StudioSplash>(splash);
        splash->finished.connect(splash, [this] {
            ++finished;
            // Time and level are taken inside the handler, since by the time run_until returns the
            // bus could have changed again.
            finished_at = h.tree.time();
            level_at_finish = h.audio.get_bus_volume_db(music);
            EXPECT_TRUE(ref.valid()) << "listeners run while the splash still exists";
        });
    }
};

TEST(StudioSplashTest, TimingOnASteppedClock) {
    {  // no video: the static card; the music bus is never touched
        SplashRun r(false);
        r.splash->release();
        r.h.run_until([&] { return r.finished > 0; });
        EXPECT_NEAR(r.finished_at, 2.5, 0.06);
        EXPECT_FLOAT_EQ(r.level_at_finish, -3.0f);
        // Two more frames let the splash be freed and would reveal a second finished signal.
        r.h.frames(2);
        EXPECT_FALSE(r.ref.valid());
        EXPECT_EQ(r.finished, 1);
    }
    {  // a video that never plays: lowered during the probe, restored on the fall-back, card shown
        SplashRun r(true);
        r.splash->release();
        r.h.frames(2);
        EXPECT_TRUE(r.splash->on_video_path());
        EXPECT_FLOAT_EQ(r.h.audio.get_bus_volume_db(r.music), -18.0f);
        r.h.run_until([&] { return r.finished > 0; });
        // The card's 2.5 s plus 1.2 s spent waiting for the video before the fall-back.
        EXPECT_NEAR(r.finished_at, 3.7, 0.08);
        EXPECT_FLOAT_EQ(r.level_at_finish, -3.0f);
        EXPECT_FLOAT_EQ(r.h.audio.get_bus_volume_db(r.music), -3.0f);
    }
    {  // a press at 0.3 s: quick fade, the key swallowed
        SplashRun r(true);
        r.splash->release();
        // The small margin absorbs rounding in the summed frame times, which could otherwise cost
        // one extra frame.
        r.h.run_until([&] { return r.h.tree.time() >= 0.3 - 1e-9; });
        EXPECT_TRUE(r.h.send(test::key_event('A')));
        EXPECT_TRUE(r.splash->is_closing());
        r.h.run_until([&] { return r.finished > 0; });
        // 0.3 s until the press plus a quick fade of 0.16 s.
        EXPECT_NEAR(r.finished_at, 0.46, 0.035);
        EXPECT_FLOAT_EQ(r.level_at_finish, -3.0f) << "the bus comes back before finished";
    }
}

TEST(StudioSplashTest, APlayingVideoEndsOnItsOwnOrAtTheTimeOut) {
    struct Case {
        int frames;       // at 30 pictures a second
        double finished;  // min(V / 1.9, 12) + 0.65 + 0.5
    };
    // 57 pictures last 1.9 s, played in 1.0 s, so the end comes at 2.15 s. 750 pictures last 25 s
    // and would need 13.2 s, so the 12 s limit applies and the end comes at 13.15 s.
    const Case cases[] = {{57, 57 / 30.0 / 1.9 + 1.15}, {750, 12.0 + 1.15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frames);
        auto clip = VideoStreamTheora::load_from_memory(test::encode_theora(16, 16, 30, c.frames));
        ASSERT_NE(clip, nullptr);
        SplashRun r(true, clip);
        r.splash->release();
        // About 1.33 s: later than the 1.2 s at which a dead video is given up, yet before the
        // short clip's finish at 2.15 s.
        r.h.frames(80);
        EXPECT_TRUE(r.splash->on_video_path()) << "the probe found it playing";
        EXPECT_FLOAT_EQ(r.h.audio.get_bus_volume_db(r.music), -18.0f);
        r.h.run_until([&] { return r.finished > 0; });
        EXPECT_NEAR(r.finished_at, c.finished, 0.06);
        EXPECT_FLOAT_EQ(r.level_at_finish, -3.0f);
    }
}

TEST(StudioSplashTest, WaitsAtTheGateUntilReleasedOrSkipped) {
    SplashRun r(false);
    // The condition is never true, so this runs the full 6 s, well past the 2.5 s a released card
    // takes.
    r.h.run_until([] { return false; }, 6.0);
    EXPECT_EQ(r.finished, 0) << "never released: the card stays";
    EXPECT_FALSE(r.splash->is_closing());
    r.splash->release();
    const double t0 = r.h.tree.time();
    r.h.run_until([&] { return r.finished > 0; });
    EXPECT_NEAR(r.finished_at - t0, 0.5, 0.05) << "released late: the regular fade at once";
}

TEST(StudioSplashTest, SkipAndPressesDuringTheFadeFinishOnce) {
    SplashRun r(false);
    r.h.frames(1);
    EXPECT_TRUE(r.h.send(test::mouse_event({10, 10})));  // the very first frame, still transparent
    const double t0 = r.h.tree.time();
    r.splash->skip();
    // Three frames are 0.05 s, so the 0.16 s fade is still running and the splash still exists for
    // the next calls.
    r.h.frames(3);
    // Once closing, keys pass on to the screen beneath.
    EXPECT_FALSE(r.h.send(test::key_event(Key::ESCAPE)));
    r.splash->skip();
    r.h.run_until([&] { return r.finished > 0; });
    r.h.frames(5);
    EXPECT_EQ(r.finished, 1);
    // Measured from the first press: the later skips neither restart nor shorten the fade.
    EXPECT_NEAR(r.finished_at - t0, 0.16, 0.035);
}

TEST(StudioSplashTest, ReleasesAndMotionAreNotTaken) {
    SplashRun r(false);
    r.h.frames(1);
    InputEvent motion;
    motion.kind = InputKind::MouseMotion;
    motion.position = {50, 50};
    r.h.send(motion);  // stopped by the full-window splash, but it is no press
    EXPECT_FALSE(r.h.send(test::key_event('A', false)));
    EXPECT_FALSE(r.splash->is_closing());
    // Comes last because this press closes the splash.
    EXPECT_TRUE(r.h.send(test::key_event('A', true, true))) << "auto-repeats count as presses";
}

TEST(StudioSplashTest, TheMusicComesBackHoweverTheSplashLeaves) {
    // Never released, which shows that the music is lowered without waiting for the gate.
    SplashRun r(true);
    r.h.frames(3);
    ASSERT_FLOAT_EQ(r.h.audio.get_bus_volume_db(r.music), -18.0f);
    r.splash->parent()->queue_free();  // the layer goes with the splash, mid-video
    r.h.frames(2);
    EXPECT_FALSE(r.ref.valid());
    EXPECT_FLOAT_EQ(r.h.audio.get_bus_volume_db(r.music), -3.0f);
    // Being removed from outside is not a finish, so listeners hear nothing.
    EXPECT_EQ(r.finished, 0);
}

TEST(StudioSplashTest, TheEndBurstIsLaidOutOnThePictureRectangle) {
    auto clip = VideoStreamTheora::load_from_memory(test::encode_theora(16, 16, 30, 57));
    ASSERT_NE(clip, nullptr);
    SplashRun r(true, clip);
    r.splash->release();
    Control* glow = nullptr;
    // The burst nodes exist only after the clip has ended, so the tree is searched every frame
    // until the glow turns up.
    r.h.run_until(
        [&] {
            r.splash->walk([&](Node& n) {
                if (n.name() == "Glow") glow = n.as<Control>();
            });
            return glow != nullptr;
        },
        3.0);
    ASSERT_NE(glow, nullptr) << "the burst follows the video's end";
    Control* fx = glow->parent()->as<Control>();
    auto* ring = fx->find_child("Ring")->as<Control>();
    auto* line = fx->find_child("Line")->as<Control>();
    ASSERT_TRUE(ring && line);
    // 16:9 is wider than 1.75:1: the rectangle is 1890 x 1080, its centre 40 % down it, r = 216.
    const Vec2 p{960, 432};
    EXPECT_NEAR(glow->position().x + glow->size().x / 2, p.x, 0.5);
    EXPECT_NEAR(glow->position().y + glow->size().y / 2, p.y, 0.5);
    EXPECT_NEAR(glow->size().x, 6 * 216, 0.5);
    EXPECT_NEAR(ring->size().x, 2 * 216, 0.5);
    EXPECT_NEAR(ring->position().y + ring->size().y / 2, p.y, 0.5);
    EXPECT_NEAR(line->size().x, 0.4 * 1890, 0.5);
    EXPECT_NEAR(line->position().x + line->size().x / 2, p.x, 0.5);
    // This is the line's top edge, 707.4 px down, not its centre.
    EXPECT_NEAR(line->position().y, 0.655 * 1080, 0.5);
    EXPECT_NEAR(line->size().y, 3, 0.01);
    r.h.frames(30);  // half a second on: every element has passed its peak and grown
    EXPECT_GT(glow->scale().x, 1.3f);
    EXPECT_GT(ring->scale().x, 2.0f);
    EXPECT_GT(line->scale().x, 0.9f);
    EXPECT_LT(glow->modulate().a, 0.42f);
}

// The picture keeps 1.75:1 and is centred. At 1600 x 1200 it is 914.3 px high with 142.9 px above
// it; at 2520 x 1080 it is 1890 px wide with 315 px to its left.
TEST(StudioSplashTest, PictureRectangleFollowsTheWindowShape) {
    struct Case {
        Vec2 window;
        Rect2 expected;
    };
    const Case cases[] = {
        {{1600, 1200}, Rect2({0, (1200 - 1600 / 1.75f) / 2}, {1600, 1600 / 1.75f})},  // 4:3: full width
        {{2520, 1080}, Rect2({(2520 - 1890) / 2.0f, 0}, {1890, 1080})},               // 21:9: full height
        {{1750, 1000}, Rect2({0, 0}, {1750, 1000})},
    };
    for (const Case& c : cases) {
        const Rect2 r = StudioSplash::picture_rect(c.window);
        EXPECT_NEAR(r.position.x, c.expected.position.x, 0.01);
        EXPECT_NEAR(r.position.y, c.expected.position.y, 0.01);
        EXPECT_NEAR(r.size.x, c.expected.size.x, 0.01);
        EXPECT_NEAR(r.size.y, c.expected.size.y, 0.01);
    }
}

}  // namespace
}  // namespace qv
