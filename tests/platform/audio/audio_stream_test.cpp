/*
 * Checks that WAV and Ogg Vorbis streams decode to the right samples, length and position, and
 * that damaged input is refused or plays to an end. The WAV tests build small files or sample
 * lists in memory and use the stream directly, with no server. The Ogg tests encode a sine on the
 * spot and, where a player is involved, pull the mix by hand from a server without a device.
 * Decoding is caught up before a block is taken, and the server is polled before a test checks
 * whether a player has finished.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "audio_test_util.h"
#include "platform/audio/audio_stream_ogg_vorbis.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/core/log.h"
#include "support/media_encode.h"

namespace qv {
namespace {

using test::make_wav;
using test::pull;

// Samples are scaled to a full range of 1: the 8-bit byte 0xC0 is (192 - 128) / 128 = 0.5, and the
// little-endian pair 0x00 0x40 is 16384 / 32768 = 0.5. The mono cases expect the same value left
// and right, because a read gives stereo frames.
TEST(AudioStreamWav, ReadsEachPcmFormat) {
    struct Case {
        const char* name;
        int tag, channels, bits;
        std::vector<uint8_t> data;
        float left0, right0, left1;
    } cases[] = {
        {"8-bit mono", 1, 1, 8, {0x80, 0xC0}, 0.0f, 0.0f, 0.5f},
        {"16-bit mono", 1, 1, 16, {0x00, 0x40, 0x00, 0x80}, 0.5f, 0.5f, -1.0f},
        {"16-bit stereo",
         1,
         2,
         16,
         {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0, 0},
         0.5f,
         -0.5f,
         32767.0f / 32768.0f},
        {"float stereo",
         3,
         2,
         32,
         {0, 0, 0x80, 0x3E, 0, 0, 0x80, 0xBF, 0, 0, 0, 0x3F, 0, 0, 0, 0},
         0.25f,
         -1.0f,
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto wav = AudioStreamWav::load_from_memory(make_wav(c.tag, c.channels, 22050, c.bits, c.data));
        ASSERT_NE(wav, nullptr);
        EXPECT_EQ(wav->get_mix_rate(), 22050);
        ASSERT_EQ(wav->frame_count(), 2);
        EXPECT_NEAR(wav->get_length(), 2.0 / 22050.0, 1e-12);
        auto pb = wav->instantiate_playback(0.0);
        // Room for three stereo frames while the file holds two, so the read comes back short and
        // the playback counts as finished.
        float out[6] = {};
        EXPECT_EQ(pb->read(out, 3), 2);
        EXPECT_TRUE(pb->finished());
        EXPECT_FLOAT_EQ(out[0], c.left0);
        EXPECT_FLOAT_EQ(out[1], c.right0);
        EXPECT_FLOAT_EQ(out[2], c.left1);
    }
}

TEST(AudioStreamWav, RejectsWhatItCannotReadWithoutCrashing) {
    const std::vector<uint8_t> pcm = {1, 2, 3, 4};
    std::vector<uint8_t> truncated = make_wav(1, 1, 44100, 16, pcm);
    // Thirty bytes end inside the format chunk, before the data chunk is reached.
    truncated.resize(30);
    std::vector<uint8_t> huge_chunk = make_wav(1, 1, 44100, 16, pcm);
    huge_chunk[40] = 0xFF;  // data chunk claims far more than the file holds: read what is there
    huge_chunk[43] = 0x7F;
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'R', 'I', 'F', 'F'},
        truncated,
        make_wav(2, 1, 44100, 16, pcm),  // ADPCM
        make_wav(1, 1, 44100, 24, pcm),  // 24-bit
        make_wav(1, 6, 44100, 16, pcm),  // 5.1
        make_wav(1, 1, 0, 16, pcm),      // no rate
    };
    for (const auto& b : bad) EXPECT_EQ(AudioStreamWav::load_from_memory(b), nullptr);
    auto partial = AudioStreamWav::load_from_memory(huge_chunk);
    ASSERT_NE(partial, nullptr);
    EXPECT_EQ(partial->frame_count(), 2);
    // Capture starts only here, so the count covers the missing file and not the refusals above.
    LogCapture log;
    EXPECT_EQ(AudioStreamWav::load_from_file("/nonexistent/click.wav"), nullptr);
    EXPECT_EQ(log.warnings(), 1);
}

TEST(AudioStreamWav, CopiesShareSamplesButNotSettings) {
    auto wav = test::wav_from(std::vector<float>(100, 0.5f));
    auto copy = std::static_pointer_cast<AudioStreamWav>(wav->duplicate());
    copy->set_loop_mode(AudioStreamWav::LOOP_FORWARD);
    copy->set_loop_end(50);
    EXPECT_EQ(wav->get_loop_mode(), AudioStreamWav::LOOP_DISABLED);
    EXPECT_EQ(copy->frame_count(), 100);
    EXPECT_EQ(std::make_shared<AudioStreamWav>()->instantiate_playback(0.0), nullptr) << "empty stream";
}

// One second of a stereo 440 Hz sine at 44.1 kHz, encoded now.
std::vector<uint8_t> vorbis_sine(int frames = 44100) {
    std::vector<float> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i)
        pcm[2 * i] = pcm[2 * i + 1] =
            0.5f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * i / 44100.0f);
    return test::encode_vorbis(pcm, 2, 44100);
}

class OggTest : public ::testing::Test {
  protected:
    // As a fixture member, the server is built before the test body runs and outlives the players
    // declared in it.
    AudioServer server{AudioServer::Options{.open_device = false}};
    // Mixes in device-sized steps, letting the decoder catch up as a real-time device would.
    std::vector<float> mix_realtime(int frames) {
        std::vector<float> out(static_cast<size_t>(frames) * 2);
        for (int at = 0; at < frames; at += 512) {
            // Decoding is finished before each step, so a mix does not run short because the
            // decoder lags. The last step takes the remainder: 60000 frames are 117 steps of 512
            // and one of 96.
            server.finish_decoding_ahead();
            server.mix(out.data() + 2 * at, std::min(512, frames - at));
        }
        return out;
    }
};

TEST_F(OggTest, DecodesResamplesAndFinishes) {
    auto ogg = AudioStreamOggVorbis::load_from_memory(vorbis_sine());
    ASSERT_NE(ogg, nullptr);
    EXPECT_EQ(ogg->get_sample_rate(), 44100);
    EXPECT_EQ(ogg->get_channels(), 2);
    EXPECT_NEAR(ogg->get_length(), 1.0, 1e-9);
    AudioStreamPlayer player;
    player.set_stream(ogg);
    int finished = 0;
    player.finished.connect_unowned([&] { ++finished; });
    player.play();
    const std::vector<float> out = mix_realtime(60000);
    double energy = 0.0;
    // At 48 kHz output the one-second clip fills 48000 frames. This window of 44000 stays clear of
    // both ends, and a sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    for (int i = 2000; i < 46000; ++i) energy += out[2 * i] * out[2 * i];
    EXPECT_NEAR(std::sqrt(energy / 44000.0), 0.5 / std::sqrt(2.0), 0.01)
        << "the sine's RMS survives the codec";
    EXPECT_LT(test::peak(std::vector<float>(out.begin() + 2 * 48100, out.end())), 1e-3f)
        << "silent after the end";
    server.poll();
    EXPECT_EQ(finished, 1);
}

TEST_F(OggTest, LoopsFromTheOffsetAndSeeksOnPlay) {
    auto ogg = AudioStreamOggVorbis::load_from_memory(vorbis_sine());
    ASSERT_NE(ogg, nullptr);
    auto loop = std::static_pointer_cast<AudioStreamOggVorbis>(ogg->duplicate());
    loop->set_loop(true);
    loop->set_loop_offset(0.5);
    EXPECT_FALSE(ogg->has_loop());
    AudioStreamPlayer player;
    player.set_stream(loop);
    player.play(0.25);
    EXPECT_NEAR(player.get_playback_position(), 0.25, 1e-6);
    (void)mix_realtime(48000);  // 1 s: 0.25 -> end (0.75 s) then 0.5 -> 0.75
    server.poll();
    EXPECT_TRUE(player.is_playing());
    EXPECT_NEAR(player.get_playback_position(), 0.75, 1e-3);
    const std::vector<float> out = mix_realtime(96000);
    // The last 2000 floats are 1000 stereo frames, about nine cycles of 440 Hz, so a sounding loop
    // must come near its 0.5 peak within them.
    EXPECT_GT(test::peak(std::vector<float>(out.end() - 2000, out.end())), 0.4f) << "still sounding";
    const double pos = player.get_playback_position();
    EXPECT_GE(pos, 0.5);
    EXPECT_LT(pos, 1.0);
}

TEST_F(OggTest, DecodedToPcmItReadsTheSameSamplesAsTheStreamedReading) {
    auto ogg = AudioStreamOggVorbis::load_from_memory(vorbis_sine());
    ASSERT_NE(ogg, nullptr);
    std::shared_ptr<AudioStreamWav> pcm = ogg->decode_to_pcm();
    ASSERT_NE(pcm, nullptr);
    EXPECT_EQ(pcm->frame_count(), ogg->frame_count());
    EXPECT_EQ(pcm->get_mix_rate(), ogg->get_sample_rate());
    auto streamed = ogg->instantiate_playback(0.0);
    auto held = pcm->instantiate_playback(0.0);
    ASSERT_TRUE(streamed && held);
    EXPECT_FALSE(held->needs_decoder());
    std::vector<float> a(2 * 4096), b(2 * 4096);
    float worst = 0.0f;
    // Ten blocks of 4096 are 40960 frames, short of the clip's 44100, so the comparison never
    // touches the end.
    for (int block = 0; block < 10; ++block) {
        // The streamed reading depends on decoding ahead; draining that work first keeps its frame
        // counts equal to those of the held reading.
        while (streamed->decode_ahead()) {
        }
        const int na = streamed->read(a.data(), 4096);
        const int nb = held->read(b.data(), 4096);
        ASSERT_EQ(na, nb) << "block " << block;
        for (int i = 0; i < 2 * na; ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    }
    EXPECT_EQ(worst, 0.0f);
    // Half a second is frame 22050, and the tolerance of 0.0001 s below is about four frames.
    EXPECT_TRUE(held->restart(0.5));
    EXPECT_NEAR(held->position_behind(0.0), 0.5, 1e-4) << "a held reading rewinds in place";
}

TEST_F(OggTest, GarbageAndTruncationAreRefusedOrPlayedSafely) {
    EXPECT_EQ(AudioStreamOggVorbis::load_from_memory({}), nullptr);
    // Every byte is the letter O, so the input begins like the OggS page mark but never completes
    // it.
    EXPECT_EQ(AudioStreamOggVorbis::load_from_memory(std::vector<uint8_t>(5000, 0x4F)), nullptr);
    std::vector<uint8_t> bytes = vorbis_sine();
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
    auto half = AudioStreamOggVorbis::load_from_memory(cut);
    if (half) (void)half->decode_to_pcm();  // whatever it decodes, it ends
    if (half) {                             // a cut file may still open; playing it must end cleanly
        AudioStreamPlayer player;
        player.set_stream(half);
        // The 60000 frames are 1.25 s, longer than even the uncut clip, so the player must have
        // stopped by the poll.
        player.play();
        (void)mix_realtime(60000);
        server.poll();
        EXPECT_FALSE(player.is_playing());
    }
    std::vector<uint8_t> flipped = bytes;
    // The first 4000 bytes stay as encoded; after that one byte in 97 is changed, since XOR with a
    // non-zero value always alters it. Refusal and playback are both accepted, as long as the
    // calls return.
    for (size_t i = 4000; i < flipped.size(); i += 97) flipped[i] ^= 0x5A;
    if (auto damaged = AudioStreamOggVorbis::load_from_memory(flipped)) {
        AudioStreamPlayer player;
        player.set_stream(damaged);
        player.play();
        (void)mix_realtime(60000);
    }
    LogCapture log;
    EXPECT_EQ(AudioStreamOggVorbis::load_from_file("/nonexistent/song.ogg"), nullptr);
    EXPECT_EQ(log.warnings(), 1);
}

}  // namespace
}  // namespace qv
