/*
 * Encodes small clips in memory, loads them as Theora streams and steps a player through them by
 * hand, so each test decides how much time passes. At 10 fps the expected picture is the clip
 * position times ten, rounded down. The encoded pictures carry their own index in a luma ramp,
 * which lets a test compare the index a frame reports with the pixels it really holds. The last
 * test mixes the clip's sound by hand in the same way.
 */
#include "platform/video/video_stream_player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_server.h"
#include "platform/core/log.h"
#include "platform/video/video_stream_theora.h"
#include "support/media_encode.h"

namespace qv {
namespace {

// 64x48 at 10 fps, 20 frames (2 s): small enough to encode in a few milliseconds.
std::shared_ptr<VideoStreamTheora> clip(int audio_rate = 0, int frames = 20) {
    // An audio rate of 0 encodes a clip without a sound track.
    return VideoStreamTheora::load_from_memory(test::encode_theora(64, 48, 10, frames, audio_rate));
}

TEST(VideoStreamTheora, LoadsAndDescribesAClip) {
    auto v = clip();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->get_width(), 64);
    EXPECT_EQ(v->get_height(), 48);
    EXPECT_DOUBLE_EQ(v->get_fps(), 10.0);
    EXPECT_DOUBLE_EQ(v->get_length(), 2.0);
    EXPECT_FALSE(v->has_audio());
    auto with_audio = clip(44100);
    ASSERT_NE(with_audio, nullptr);
    EXPECT_TRUE(with_audio->has_audio());
    // A picture size that is not a multiple of 16 keeps its own size.
    auto odd = VideoStreamTheora::load_from_memory(test::encode_theora(50, 30, 25, 3));
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->get_width(), 50);
    EXPECT_EQ(odd->get_height(), 30);
}

TEST(VideoStreamTheora, RefusesWhatIsNotTheoraWithoutCrashing) {
    std::vector<float> pcm(4410 * 2, 0.1f);
    std::vector<uint8_t> bytes = test::encode_theora(64, 48, 10, 5);
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        std::vector<uint8_t>(4096, 0x4F),
        test::encode_vorbis(pcm, 2, 44100),  // Ogg, but audio only
        std::vector<uint8_t>(bytes.begin(), bytes.begin() + 60),
    };
    for (const auto& b : bad) EXPECT_EQ(VideoStreamTheora::load_from_memory(b), nullptr);
    // The first 200 bytes stay whole and every 31st byte after them is flipped. Loading may still
    // refuse the result, and the `if` accepts either outcome; the ten steps of 0.1 s run past the
    // end of the 0.5 s clip.
    for (size_t i = 200; i < bytes.size(); i += 31) bytes[i] ^= 0xA5;  // damaged frames: play what decodes
    if (auto damaged = VideoStreamTheora::load_from_memory(bytes)) {
        VideoStreamPlayer p;
        p.set_stream(damaged);
        p.play();
        for (int i = 0; i < 10; ++i) p.advance(0.1);
    }
    // Capturing starts only here, so warnings from the loads above don't count towards the one
    // expected.
    LogCapture log;
    EXPECT_EQ(VideoStreamTheora::load_from_file("/nonexistent/studio_intro.ogv"), nullptr);
    EXPECT_EQ(log.warnings(), 1);
}

TEST(VideoStreamPlayer, PlaysFramesAtSpeedAndFinishesOnce) {
    VideoStreamPlayer p;
    p.set_stream(clip());
    int finished = 0;
    p.finished.connect_unowned([&] { ++finished; });
    EXPECT_FALSE(p.get_frame().valid());
    p.set_speed_scale(1.9f);
    p.play();
    EXPECT_TRUE(p.is_playing());
    ASSERT_TRUE(p.get_frame().valid());
    EXPECT_EQ(p.get_frame().index, 0);
    const uint64_t serial = p.frame_serial();
    p.advance(0.3);  // 0.57 s of clip at 10 fps -> frame 5
    EXPECT_NEAR(p.get_stream_position(), 0.57, 1e-6);
    EXPECT_EQ(p.get_frame().index, 5);
    EXPECT_GT(p.frame_serial(), serial);
    p.set_paused(true);
    p.advance(1.0);
    EXPECT_NEAR(p.get_stream_position(), 0.57, 1e-6) << "paused";
    p.set_paused(false);
    // The 1.43 s left take 46 steps of 1.9/60 s; the limit of 100 keeps a player that never
    // finishes from hanging the test.
    for (int i = 0; i < 100 && p.is_playing(); ++i) p.advance(1.0 / 60.0);
    EXPECT_FALSE(p.is_playing());
    EXPECT_EQ(finished, 1);
    EXPECT_DOUBLE_EQ(p.get_stream_position(), 2.0) << "stays at the end after finishing";
    p.advance(1.0);
    EXPECT_EQ(finished, 1) << "no looping, no second signal";
    p.play();
    EXPECT_EQ(p.get_frame().index, 0) << "replays from the start";
    p.stop();
    EXPECT_EQ(p.get_stream_position(), 0.0);
}

TEST(VideoStreamPlayer, FramesConvertToTheEncodedPicture) {
    VideoStreamPlayer p;
    p.set_stream(clip());
    p.play();
    // 0.35 s is the middle of frame 3, so rounding can't tip the clock into a neighbour.
    p.advance(0.35);  // frame 3: luma ramp 16 + 4·(x + 3) % 220; Cb 90, Cr 200
    const VideoFrame& f = p.get_frame();
    ASSERT_EQ(f.index, 3);
    EXPECT_EQ(f.layout, VideoFrame::CHROMA_420);
    EXPECT_EQ(f.chroma_width(), 32);
    double luma_error = 0.0;
    // Column 39 gives 4·42 = 168, still below the ramp's wrap at 220, so the plain formula holds
    // for all 36 columns.
    for (int x = 4; x < 40; ++x)
        luma_error += std::abs(f.planes[0][20 * f.strides[0] + x] - (16 + 4 * (x + 3)));
    EXPECT_LT(luma_error / 36.0, 4.0);
    EXPECT_NEAR(f.planes[1][10 * f.strides[1] + 10], 90, 3);
    EXPECT_NEAR(f.planes[2][10 * f.strides[2] + 10], 200, 3);
    std::vector<uint8_t> rgba;
    f.to_rgba(rgba);
    ASSERT_EQ(rgba.size(), 64u * 48u * 4u);
    // Y' 116, Cb 90, Cr 200 in BT.601 video range: R = 1.164·100 + 1.596·72, G = 1.164·100 + 0.391·38
    // − 0.813·72, B = 1.164·100 − 2.018·38.
    const uint8_t* px = rgba.data() + (24 * 64 + 22) * 4;
    // Column 22 of frame 3 has luma 16 + 4·25 = 116. The formulas give about 231.3, 72.7 and 39.7,
    // and the tolerance of 6 leaves room for coding loss.
    EXPECT_NEAR(px[0], 231, 6);
    EXPECT_NEAR(px[1], 73, 6);
    EXPECT_NEAR(px[2], 40, 6);
    EXPECT_EQ(px[3], 255);
}

// The picture a frame shows, read back from its luma ramp (16 + 4·(x + index), before it wraps),
// averaged over a few pixels against the coding error.
int64_t index_in_picture(const VideoFrame& f) {
    double sum = 0.0;
    // Each column gives its own estimate of the index. They hold while x + index is below 55: with
    // x up to 13 that covers indices up to 41, enough for the 40-frame clips used here.
    for (int x = 4; x < 14; ++x) sum += (f.planes[0][20 * f.strides[0] + x] - 16) / 4.0 - x;
    return std::lround(sum / 10.0);
}

TEST(VideoStreamPlayer, WorkerHandsOverThePictureTheClockAsksFor) {
    VideoStreamPlayer p;
    p.set_stream(clip(0, 40));
    struct Case {
        const char* what;
        float speed;
        double dt;
    };
    const Case cases[] = {{"display faster than the clip", 1.0f, 1.0 / 60.0},
                          {"clip faster than the display (pictures skipped)", 1.9f, 1.0 / 12.0},
                          {"big jumps", 1.0f, 0.7}};
    for (const Case& c : cases) {
        p.set_speed_scale(c.speed);
        p.play();
        double t = 0.0;
        uint64_t serial = p.frame_serial();
        // Starts at 1 for the picture play() already shows.
        int pictures = 1;
        while (p.is_playing()) {
            p.advance(c.dt);
            t += c.dt * c.speed;
            // The step that ends the clip is not compared, since the position then stops at the
            // clip's length while `t` may run past it.
            if (!p.is_playing()) break;
            const VideoFrame& f = p.get_frame();
            // At 1.9x and 12 steps a second `t` grows by 0.158 s, so the indices run 1, 3, 4, 6
            // and pictures 2 and 5 are skipped. The cap at 39 covers a sum that rounds up to the
            // full 4 s.
            const auto expected = std::min<int64_t>(static_cast<int64_t>(t * 10.0), 39);
            ASSERT_EQ(f.index, expected) << c.what << " at " << t;
            // The reported index alone could be right while the buffer holds another picture, so
            // the pixels are checked as well.
            ASSERT_EQ(index_in_picture(f), expected) << c.what << ": the buffer holds that very picture";
            if (p.frame_serial() != serial) ++pictures;
            serial = p.frame_serial();
        }
        EXPECT_GT(pictures, 1) << c.what;
    }
}

TEST(VideoStreamPlayer, RestartsAndTeardownWhileTheWorkerRuns) {
    auto v = clip(0, 40);
    for (int round = 0; round < 5; ++round) {
        VideoStreamPlayer p;
        p.set_stream(v);
        p.play();
        // Rounds advance 0.15 to 0.75 s before restarting, so the restart meets the worker at
        // different points in the clip.
        for (int i = 0; i <= round; ++i) p.advance(0.15);
        p.play();  // from the start again, mid-clip
        EXPECT_EQ(p.get_frame().index, 0);
        EXPECT_EQ(index_in_picture(p.get_frame()), 0);
        p.advance(0.25);
        EXPECT_EQ(p.get_frame().index, 2);
        if (round % 2) p.set_stream(v);  // a new stream stops the old worker
    }                                    // destroyed while decoding ahead
}

TEST(VideoStreamPlayer, ClipAudioPlaysAtTheVideoSpeed) {
    // No device is opened, so sound is produced only by the mix() calls below. The server is
    // declared before the player and therefore outlives it.
    AudioServer server{AudioServer::Options{.open_device = false}};
    VideoStreamPlayer p;
    p.set_stream(clip(44100));
    p.set_volume_db(-2.0f);
    p.set_speed_scale(1.9f);
    p.play();
    std::vector<float> out(2 * 48000);
    // 48000 is not a multiple of 512: the last block has 384 frames, and the min() keeps it inside
    // the buffer.
    for (int at = 0; at < 48000; at += 512) server.mix(out.data() + 2 * at, std::min(512, 48000 - at));
    // 2 s of sound at 1.9x lasts 1.05 s: all of this second sounds, at 0.3 x -2 dB.
    float top = 0.0f;
    // Reads one channel of the interleaved pairs and leaves out the edges of the second. The
    // expected peak is 0.3 · 0.794, about 0.238.
    for (int i = 1000; i < 46000; ++i) top = std::max(top, std::fabs(out[2 * i]));
    EXPECT_NEAR(top, 0.3f * AudioServer::db_to_linear(-2.0f), 0.03f);
    p.stop();
    server.poll();
    EXPECT_EQ(server.active_voice_count(), 0);
}

}  // namespace
}  // namespace qv
