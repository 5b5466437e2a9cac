/*
 * Plays generated streams through an AudioServer without a device and compares the mixed samples
 * with values worked out by hand. A test starts a player, calls pull() to make the mixer produce
 * frames, and calls poll() before it checks endings or voice counts, because those reach the main
 * thread only then. Output is interleaved stereo, so frame i has its left sample at 2 * i.
 * Looping, resampling, polyphony, reuse of readings, pausing and player lifetime are covered, and
 * the last test follows the playback clock against a simulated device.
 */
#include "platform/audio/audio_stream_player.h"

#include <gtest/gtest.h>

#include "audio_test_util.h"

namespace qv {
namespace {

using test::pull;
using test::sine;
using test::wav_from;

class PlayerTest : public ::testing::Test {
  protected:
    AudioServer server{AudioServer::Options{.open_device = false}};
};

// Each sample names its own source frame: value * 4096 - 1 is the index, so a wrong sample shows
// which frame was read. Counting from 1 keeps frame 0 apart from silence. Long ramps rise far
// above 1.0, which is fine here as no limiter sits on Master.
std::vector<float> ramp(int frames) {
    std::vector<float> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = static_cast<float>(i + 1) / 4096.0f;  // exact in float
    return v;
}

TEST_F(PlayerTest, ForwardLoopIsSampleExact) {
    auto wav = wav_from(ramp(1000));
    wav->set_loop_mode(AudioStreamWav::LOOP_FORWARD);
    wav->set_loop_begin(100);
    wav->set_loop_end(300);
    AudioStreamPlayer player;
    player.set_stream(wav);
    player.play();
    const std::vector<float> out = pull(server, 2000, 128);  // buffers that do not divide the loop
    for (int i = 0; i < 2000; ++i) {
        // The loop end is exclusive. Frames 0 to 299 play once, then 100 to 299 repeat: output
        // frame 299 reads source 299, output frame 300 reads source 100.
        const int frame = i < 300 ? i : 100 + (i - 300) % 200;
        ASSERT_EQ(out[2 * i], static_cast<float>(frame + 1) / 4096.0f) << "output frame " << i;
        ASSERT_EQ(out[2 * i + 1], out[2 * i]);
    }
    server.poll();
    EXPECT_TRUE(player.is_playing());
    const double pos = player.get_playback_position();
    // After 2000 frames, 1700 lie beyond the first pass and 1700 % 200 = 100, so the next source
    // frame is 100 + 100 = 200.
    EXPECT_NEAR(pos * 48000.0, 100 + (2000 - 300) % 200, 1e-6) << "the position folds into the loop";
}

TEST_F(PlayerTest, LoopStartingPastTheEndAndDegenerateLoopsAreSafe) {
    auto wav = wav_from(ramp(100));
    wav->set_loop_mode(AudioStreamWav::LOOP_FORWARD);
    wav->set_loop_begin(500);  // past the data
    wav->set_loop_end(400);
    AudioStreamPlayer player;
    player.set_stream(wav);
    // The start position is out of range as well: 10 s is frame 480000 of a sound with 100 frames.
    player.play(10.0);
    (void)pull(server, 1000);
    server.poll();
    EXPECT_FALSE(player.is_playing()) << "an impossible loop plays once";
}

// The expected length is source_frames * 48000 / source_rate / pitch. For the last case, 22050 *
// 48000 / 44100 = 24000, and 24000 / 0.66 rounds to 36364.
TEST_F(PlayerTest, PitchChangesLength) {
    struct Case {
        float pitch;
        int source_rate;
        int source_frames;
        int expect_frames;
    } cases[] = {
        {1.0f, 48000, 48000, 48000}, {2.0f, 48000, 48000, 24000}, {0.5f, 48000, 48000, 96000},
        {1.0f, 44100, 44100, 48000}, {1.5f, 48000, 30000, 20000}, {0.66f, 44100, 22050, 36364},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pitch << " @" << c.source_rate);
        AudioStreamPlayer player;
        player.set_stream(wav_from(std::vector<float>(c.source_frames, 0.5f), c.source_rate));
        player.set_pitch_scale(c.pitch);
        int finished = 0;
        player.finished.connect_unowned([&] { ++finished; });
        player.play();
        // The extra 2000 frames take the mixer past the end, so the count can show a sound that
        // runs too long and the ending is there for poll() to deliver.
        const std::vector<float> out = pull(server, c.expect_frames + 2000);
        int sounding = 0;
        for (size_t i = 0; i < out.size(); i += 2) sounding += std::fabs(out[i]) > 0.2f ? 1 : 0;
        EXPECT_NEAR(sounding, c.expect_frames, 2);
        server.poll();
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(player.is_playing());
    }
}

TEST_F(PlayerTest, PitchedSineKeepsItsLevelAndShiftsFrequency) {
    AudioStreamPlayer player;
    player.set_stream(wav_from(sine(1000.0f, 0.5f, 48000)));
    player.set_pitch_scale(1.37f);
    player.play();
    const std::vector<float> out = pull(server, 24000);
    int crossings = 0;
    float top = 0.0f;
    // The first and last 1000 frames are left out so that only the steady tone is measured. At
    // this pitch the 24000 output frames use about 32880 source frames, fewer than the 48000
    // available.
    for (int i = 1000; i < 23000; ++i) {
        crossings += (out[2 * i - 2] < 0.0f) != (out[2 * i] < 0.0f) ? 1 : 0;
        top = std::max(top, std::fabs(out[2 * i]));
    }
    // A sine crosses zero twice per cycle, so half the crossings divided by the 22000 / 48000 s
    // observed is the frequency.
    EXPECT_NEAR(crossings / 2.0 / (22000.0 / 48000.0), 1370.0, 5.0);
    EXPECT_NEAR(top, 0.5f, 0.01f) << "Hermite interpolation keeps the amplitude";
    // Least-squares fit of the ideal 1370 Hz sine: what is left over is interpolation noise.
    const double w = 2.0 * std::numbers::pi * 1000.0 * static_cast<double>(1.37f) / 48000.0;
    double ss = 0, cc = 0, sc = 0, ys = 0, yc = 0;
    for (int i = 1000; i < 23000; ++i) {
        const double sn = std::sin(w * i), cs = std::cos(w * i), y = out[2 * i];
        ss += sn * sn, cc += cs * cs, sc += sn * cs, ys += y * sn, yc += y * cs;
    }
    const double det = ss * cc - sc * sc;
    // Solves the two normal equations for the sine and cosine parts. Fitting both absorbs any
    // phase shift and level change, so neither counts as noise below.
    const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    double residual = 0.0;
    for (int i = 1000; i < 23000; ++i) {
        const double e = out[2 * i] - (a * std::sin(w * i) + b * std::cos(w * i));
        residual += e * e;
    }
    // The reference is the power of a 0.5 sine, 0.5 * 0.5 / 2 = 0.125. The -60 dB limit therefore
    // allows an RMS error of about 0.00035.
    const double noise_db = 10.0 * std::log10(residual / 22000.0 / (0.5 * 0.5 / 2.0));
    EXPECT_LT(noise_db, -60.0) << "resampling noise relative to the tone";
}

TEST_F(PlayerTest, PolyphonyLimitsVoicesAndTheOldestYields) {
    AudioStreamPlayer player;
    player.set_stream(wav_from(std::vector<float>(48000, 0.25f)));
    player.set_max_polyphony(2);
    player.play();
    player.play();
    EXPECT_NEAR(pull(server, 256)[200], 0.5f, 1e-6f) << "two voices sum";
    player.play();
    (void)pull(server, 256);
    server.poll();
    EXPECT_EQ(server.active_voice_count(), 2);
    // Three plays were started at 0.25 each. A sum of 0.5 and not 0.75 shows that the third took
    // the place of a voice.
    EXPECT_NEAR(pull(server, 256)[200], 0.5f, 1e-6f);
    player.set_max_polyphony(0);
    EXPECT_EQ(player.get_max_polyphony(), 1);
    player.stop();
    EXPECT_EQ(test::peak(pull(server, 256)), 0.0f);
    server.poll();
    EXPECT_EQ(server.active_voice_count(), 0);
}

TEST_F(PlayerTest, ReplayedShortSoundsReuseTheirReadingsFromTheStart) {
    AudioStreamPlayer player;
    player.set_stream(wav_from(ramp(300)));
    player.set_max_polyphony(2);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // Odd rounds start at frame 100, so a reused reading that kept its old position, or always
        // went back to zero, would give wrong samples.
        player.play(round % 2 ? 100.0 / 48000.0 : 0.0);
        const std::vector<float> out = pull(server, 512);
        const int first = round % 2 ? 100 : 0;
        for (int i = 0; i < 300 - first; ++i)
            ASSERT_EQ(out[2 * i], static_cast<float>(first + i + 1) / 4096.0f) << i;
        EXPECT_EQ(out[2 * (300 - first)], 0.0f) << "each play ends where the sound ends";
        // The sound ended inside the 512 frames pulled, but the player learns of it only here,
        // before the next round plays again.
        server.poll();
        EXPECT_FALSE(player.is_playing());
    }
    EXPECT_EQ(player.kept_playbacks(), 1u) << "one reading served every play";
    // Overlapping plays each get their own reading.
    player.play();
    (void)pull(server, 64);
    player.play();
    const std::vector<float> both = pull(server, 64);
    // The first voice has already played 64 frames and continues with value 65, while the new one
    // starts with value 1, and the mixer adds them.
    EXPECT_EQ(both[0], static_cast<float>(65) / 4096.0f + 1.0f / 4096.0f);
    EXPECT_EQ(player.kept_playbacks(), 2u);
}

TEST_F(PlayerTest, PauseKeepsThePositionAndPlayFromSeeks) {
    AudioStreamPlayer player;
    player.set_stream(wav_from(ramp(48000)));
    player.play(0.5);
    EXPECT_NEAR(player.get_playback_position(), 0.5, 1e-9) << "known before the first mix";
    (void)pull(server, 4800);
    // No poll() has run yet, so the position has to follow the mixer directly: 0.5 s + 4800 /
    // 48000 = 0.6 s.
    EXPECT_NEAR(player.get_playback_position(), 0.6, 1e-9);
    player.set_stream_paused(true);
    EXPECT_EQ(test::peak(pull(server, 4800)), 0.0f);
    EXPECT_NEAR(player.get_playback_position(), 0.6, 1e-9);
    // A paused player reports that it is not playing, so is_playing() alone cannot tell a pause
    // from an end.
    EXPECT_FALSE(player.is_playing());
    player.set_stream_paused(false);
    const std::vector<float> out = pull(server, 16);
    // The 4800 silent frames must not use up the stream: 0.6 s is frame 28800, whose ramp value is
    // 28801 / 4096.
    EXPECT_EQ(out[0], static_cast<float>(28800 + 1) / 4096.0f) << "resumes on the very next frame";
    int finished = 0;
    player.finished.connect_unowned([&] { ++finished; });
    // Fewer than 48000 frames of the ramp remain, so a voice that went on in spite of stop() would
    // reach its end in the next pull and raise finished.
    player.stop();
    (void)pull(server, 48000);
    server.poll();
    EXPECT_EQ(finished, 0) << "stop() is not an ending";
}

TEST_F(PlayerTest, PlayerDestroyedWhilePlayingIsSafe) {
    {
        // The player dies after 256 of 1000 frames. The mixing and poll() that follow must cope
        // with a voice whose player is gone, and no voice may stay behind.
        AudioStreamPlayer player;
        player.set_stream(wav_from(std::vector<float>(1000, 0.5f)));
        player.play();
        (void)pull(server, 256);
    }
    (void)pull(server, 2000);
    server.poll();
    EXPECT_EQ(server.active_voice_count(), 0);
    AudioStreamPlayer silent;
    silent.play();  // no stream: nothing happens
    EXPECT_FALSE(silent.is_playing());
}

TEST_F(PlayerTest, MissingBusPlaysOnMaster) {
    AudioStreamPlayer player;
    player.set_stream(wav_from(std::vector<float>(4800, 0.5f)));
    player.set_bus("Nowhere");
    player.play();
    // The level also proves the route: on Master at unity gain the 0.5 stream arrives unchanged,
    // where a dropped voice would read 0.
    EXPECT_NEAR(pull(server, 256)[100], 0.5f, 1e-6f);
}

// A fake device on a simulated clock: it wants a buffer every 512 frames; the callback runs a little
// late (jitter) and once very late. The game samples the clock every 137 us.
TEST_F(PlayerTest, ClockTracksWhatIsHeardAndNeverGoesBack) {
    int64_t now_usec = 0;
    server.set_time_source([&] { return now_usec; });
    // The run-time click of the calibrator: 16-bit mono 44.1 kHz, 26460 frames looping 0..26460.
    std::vector<uint8_t> pcm(26460 * 2, 0);
    // Samples are little-endian, so the odd byte is the high one: 0x4000 is 16384, half of full
    // scale, for the first 400 frames.
    for (int i = 0; i < 400; ++i) pcm[2 * i + 1] = 0x40;
    auto click = std::make_shared<AudioStreamWav>();
    click->set_format(AudioStreamWav::FORMAT_16_BITS);
    click->set_mix_rate(44100);
    click->set_data(pcm);
    click->set_loop_mode(AudioStreamWav::LOOP_FORWARD);
    click->set_loop_begin(0);
    click->set_loop_end(26460);
    EXPECT_NEAR(click->get_length(), 0.6, 1e-9);
    AudioStreamPlayer player;
    player.set_stream(click);
    player.play();

    const double period_us = 512.0 / 48000.0 * 1e6;
    const int jitter_us[] = {0, 40, 120, 300, 10};
    std::vector<float> buf(1024);
    int64_t mixes = 0;
    int64_t next_callback = 0;
    double last = -1.0;
    double worst = 0.0;
    int wraps = 0;
    for (int step = 0; step < 40000; ++step) {
        const int64_t t = step * 137;
        // Runs each callback at its own simulated time before the clock moves on to t, so the
        // server's time never steps backwards.
        while (next_callback <= t) {
            now_usec = next_callback;
            server.mix(buf.data(), 512);
            ++mixes;
            const int64_t late = mixes == 500 ? 15000 : jitter_us[mixes % 5];
            // Due times come from the mix count, so lateness does not add up. Mix 500 sets the
            // next callback to 5348333 us, already past the following due time. The max() then
            // makes two callbacks run at the same instant, as a device catching up would.
            next_callback = std::max(next_callback, static_cast<int64_t>(mixes * period_us) + late);
        }
        now_usec = t;
        const double pos = player.get_playback_position();  // position first, then the time since the mix
        // The position counts frames already mixed, which is a buffer ahead of the ear. The time
        // since the mix moves the clock smoothly between callbacks, and the latency takes the
        // buffer off again.
        const double clock = pos + server.get_time_since_last_mix() - server.get_output_latency();
        // Half of the 0.6 s loop separates a wrap from an error: a larger drop is a new turn, a
        // smaller one fails the assertion.
        if (last >= 0.0 && clock < last - 0.3) {
            ++wraps;  // a new turn of the loop
        } else {
            ASSERT_GE(clock, last - 1e-9) << "step " << step;
        }
        last = clock;
        // What is heard: the device plays buffer k from its due time k * period.
        const double heard = std::fmod(static_cast<double>(t) / 1e6, 0.6);
        // Right after a wrap the latency can push the clock below zero: a position of 0.002 gives
        // about -0.0087, and adding 0.6 folds it to 0.5913, the end of the turn still being heard.
        double error = std::fabs(std::fmod(clock + 0.6, 0.6) - heard);
        // Takes the shorter way round the loop, so 0.599 against 0.001 counts as 0.002 and not
        // 0.598.
        error = std::min(error, 0.6 - error);
        // Mixes around the 15 ms delay are left out of the accuracy bound, but the check that the
        // clock never goes back still covers them.
        if (mixes < 495 || mixes > 505) worst = std::max(worst, error);
    }
    // 40000 steps of 137 us are 5.48 s, a little over nine turns of 0.6 s.
    EXPECT_GE(wraps, 8);
    EXPECT_LT(worst, 0.00035) << "no worse than the callback's own jitter";
}

}  // namespace
}  // namespace qv
