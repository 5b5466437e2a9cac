/*
 * Runs an AudioServer that opens no device, so audio is mixed only when a test calls pull(), which
 * returns interleaved left and right samples. Setters on the server and on players hand work to
 * the mixer, pull() lets the mixer act on it, and poll() then brings the results back to the main
 * thread. Tests therefore keep the order change, pull, poll, and often throw away a first pull so
 * that gain changes have settled before they measure. Bus routing, decibel gain, mute, limiting,
 * spectrum analysis, effect lifetime and a full command queue are checked this way.
 */
#include "platform/audio/audio_server.h"

#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "platform/audio/audio_effect_band_analyzer.h"
#include "platform/audio/audio_effect_hard_limiter.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/core/log.h"

namespace qv {
namespace {

using test::peak;
using test::pull;
using test::sine;
using test::wav_from;

class AudioServerTest : public ::testing::Test {
  protected:
    // Players are never handed this server, so it has to exist before a test creates one. As a
    // fixture member it also outlives the players that are local to a test body.
    AudioServer server{AudioServer::Options{.open_device = false}};
};

TEST_F(AudioServerTest, BusesAreAppendedByNameAndSendToMaster) {
    // Master is there from the start at index 0, and -1 stands for "no such bus". New buses take
    // the next index in order of creation, which is why Hit becomes 2.
    EXPECT_EQ(server.get_bus_index("Master"), 0);
    EXPECT_EQ(server.get_bus_index("Music"), -1);
    EXPECT_EQ(server.add_bus("Music"), 1);
    EXPECT_EQ(server.add_bus("Hit"), 2);
    EXPECT_EQ(server.add_bus("Music"), -1) << "a name is taken once";
    EXPECT_EQ(server.get_bus_count(), 3);
    EXPECT_EQ(server.get_bus_index("Hit"), 2);
    EXPECT_EQ(server.get_bus_send(2), "Master");
    server.set_bus_send(1, "Hit");  // a later bus: would make a cycle-prone order, so it stays on Master
    EXPECT_EQ(server.get_bus_send(1), "Master");
    EXPECT_EQ(server.get_bus_name(7), "");
    server.set_bus_volume_db(9, -3.0f);  // out of range is ignored, not a crash
}

TEST(AudioDb, ConvertsWithAFloor) {
    EXPECT_FLOAT_EQ(AudioServer::linear_to_db(0.0f), -80.0f);
    EXPECT_NEAR(AudioServer::linear_to_db(0.5f), -6.0206f, 1e-3);
    EXPECT_NEAR(AudioServer::db_to_linear(-6.0206f), 0.5f, 1e-4);
    // The plain formula would give 10^(-80/20) = 0.0001. The floor has to map back to exactly
    // zero, so that a bus at -80 dB is silent and not merely faint.
    EXPECT_EQ(AudioServer::db_to_linear(-80.0f), 0.0f);
}

// A full-length sine through a player on "Music" and out of Master, after the gain ramp settles.
float steady_peak(AudioServer& server, float music_db, float master_db, float player_db) {
    // The bus is looked up first because add_bus() returns -1 for a name already taken, and the
    // gain test calls this helper repeatedly on one server.
    const int music =
        server.get_bus_index("Music") >= 0 ? server.get_bus_index("Music") : server.add_bus("Music");
    server.set_bus_volume_db(music, music_db);
    server.set_bus_volume_db(0, master_db);
    AudioStreamPlayer player;
    player.set_stream(wav_from(sine(440.0f, 0.5f, 48000)));
    player.set_bus("Music");
    player.set_volume_db(player_db);
    player.play();
    (void)pull(server, 2048);
    // Dividing by the source amplitude of 0.5 turns the peak into a gain factor. The two pulls use
    // 6848 of the 48000 frames, so the tone cannot end during the measurement.
    return peak(pull(server, 4800)) / 0.5f;
}

// Decibels add up along the path from player through Music to Master, so the factors multiply:
// -6.0206 dB on both buses gives 0.5 * 0.5 = 0.25, the same as -12.0412 dB on the player alone.
// The +6.0206 dB case lifts the 0.5 sine to a peak of 1.0.
TEST_F(AudioServerTest, GainInDecibelsScalesAmplitude) {
    struct Case {
        float music, master, player, expect;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 1.0f},          {-6.0206f, 0.0f, 0.0f, 0.5f},   {0.0f, -6.0206f, 0.0f, 0.5f},
        {-6.0206f, -6.0206f, 0.0f, 0.25f}, {0.0f, 0.0f, -12.0412f, 0.25f}, {6.0206f, 0.0f, 0.0f, 2.0f},
        {-80.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.music << " " << c.master << " " << c.player);
        EXPECT_NEAR(steady_peak(server, c.music, c.master, c.player), c.expect, 0.003f);
        server.poll();
    }
}

TEST_F(AudioServerTest, MuteSilencesAtOnceAndOnlyThatBus) {
    const int music = server.add_bus("Music");
    server.add_bus("Hit");
    AudioStreamPlayer player;
    player.set_stream(wav_from(sine(300.0f, 0.8f, 48000)));
    player.set_bus("Music");
    player.play();
    (void)pull(server, 1024);
    server.set_bus_mute(music, true);
    // No frames are discarded between the mute and this pull, so even a short fade-out would fail
    // here. The unmute below may ramp, hence its 512 discarded frames.
    EXPECT_EQ(peak(pull(server, 2048)), 0.0f) << "not a single sample leaks from a muted bus";
    EXPECT_TRUE(server.is_bus_mute(music));
    // Hit is muted just as Music is released, so a mute flag shared between buses would keep the
    // tone silent.
    server.set_bus_mute(server.get_bus_index("Hit"), true);
    server.set_bus_mute(music, false);
    (void)pull(server, 512);
    EXPECT_NEAR(peak(pull(server, 2048)), 0.8f, 0.01f);
}

TEST_F(AudioServerTest, HardLimiterHoldsTheCeiling) {
    auto limiter = std::make_shared<AudioEffectHardLimiter>();
    limiter->set_ceiling_db(-0.8f);
    server.add_bus_effect(0, limiter);
    // This is about 0.912 in amplitude. The stream itself goes up to 3.0, which works only because
    // samples beyond full scale reach the bus unclipped.
    const float ceiling = AudioServer::db_to_linear(-0.8f);
    AudioStreamPlayer loud;
    std::vector<float> burst = sine(200.0f, 0.2f, 24000);
    for (int i = 6000; i < 6100; ++i) burst[i] = (i % 2 ? 3.0f : -3.0f);  // a sudden +9.5 dBFS spike
    for (int i = 12000; i < 24000; ++i) burst[i] *= 10.0f;                // a sustained +6 dBFS tone
    loud.set_stream(wav_from(burst));
    loud.play();
    const std::vector<float> out = pull(server, 24000);
    EXPECT_LE(peak(out), ceiling + 1e-6f);
    // Before the spike the quiet tone passes untouched.
    EXPECT_NEAR(peak(std::vector<float>(out.begin(), out.begin() + 2 * 5000)), 0.2f, 1e-4f);
    // Long after the peak the sustained tone sits at the ceiling, not far below it.
    EXPECT_GT(peak(std::vector<float>(out.begin() + 2 * 20000, out.end())), ceiling * 0.97f);
}

TEST_F(AudioServerTest, EffectsAreAddedRemovedAndInspectedByIndex) {
    const int music = server.add_bus("Music");
    server.add_bus_effect(music, std::make_shared<AudioEffectHardLimiter>());
    auto analyzer = std::make_shared<AudioEffectBandAnalyzer>();
    server.add_bus_effect(music, analyzer);
    // Position 0 puts this limiter at the front and moves the others back, so the analyzer goes
    // from index 1 to index 2.
    server.add_bus_effect(music, std::make_shared<AudioEffectHardLimiter>(), 0);
    ASSERT_EQ(server.get_bus_effect_count(music), 3);
    EXPECT_EQ(server.get_bus_effect(music, 2)->kind(), AudioEffectKind::SpectrumAnalyzer);
    EXPECT_NE(
        std::dynamic_pointer_cast<AudioEffectBandAnalyzerInstance>(server.get_bus_effect_instance(music, 2)),
        nullptr);
    (void)pull(server, 256);
    // A weak pointer observes the instance without keeping it alive. The analyzer variable still
    // owns the effect, but the instance that runs in the mixer is a separate object and can expire
    // before it.
    std::weak_ptr<AudioEffectInstance> running = server.get_bus_effect_instance(music, 2);
    server.remove_bus_effect(music, 2);
    server.remove_bus_effect(music, 5);  // out of range: ignored
    server.poll();
    EXPECT_FALSE(running.expired()) << "the mixer has not yet seen the new chain";
    (void)pull(server, 256);
    server.poll();
    EXPECT_TRUE(running.expired()) << "freed on the main thread once the mixer let go";
    EXPECT_EQ(server.get_bus_effect_count(music), 2);
    EXPECT_EQ(server.get_bus_effect(music, 2), nullptr);
}

TEST_F(AudioServerTest, EffectIsRemovedByIdentityNotByKind) {
    const int music = server.add_bus("Music");
    auto first = std::make_shared<AudioEffectHardLimiter>();
    auto second = std::make_shared<AudioEffectHardLimiter>();  // same kind, another instance
    server.add_bus_effect(music, first);
    server.add_bus_effect(music, second);
    const AudioEffectHardLimiter elsewhere;
    EXPECT_FALSE(server.remove_bus_effect(music, &elsewhere)) << "not in the chain";
    EXPECT_FALSE(server.remove_bus_effect(music, static_cast<const AudioEffect*>(nullptr)));
    EXPECT_FALSE(server.remove_bus_effect(0, second.get())) << "lives on another bus";
    EXPECT_FALSE(server.remove_bus_effect(99, second.get())) << "no such bus";
    ASSERT_EQ(server.get_bus_effect_count(music), 2);
    // Both limiters are of the same kind and first sits at index 0, so a search by kind would
    // remove the wrong one.
    EXPECT_TRUE(server.remove_bus_effect(music, second.get()));
    ASSERT_EQ(server.get_bus_effect_count(music), 1);
    EXPECT_EQ(server.get_bus_effect(music, 0), first) << "the other limiter stays";
    EXPECT_FALSE(server.remove_bus_effect(music, second.get())) << "already gone";
}

// The two ranges meet at 220 Hz and every tone lies well inside one of them. The reading is a
// vector over both channels: 0.5 on each side gives sqrt(0.25 + 0.25), about 0.707.
TEST_F(AudioServerTest, SpectrumAnalyzerFindsTonesInTheirBands) {
    const int music = server.add_bus("Music");
    auto fx = std::make_shared<AudioEffectBandAnalyzer>();
    fx->set_buffer_length(0.1f);
    server.add_bus_effect(music, fx);
    auto analyzer =
        std::dynamic_pointer_cast<AudioEffectBandAnalyzerInstance>(server.get_bus_effect_instance(music, 0));
    ASSERT_NE(analyzer, nullptr);
    struct Case {
        float hz;
        bool low;
    } cases[] = {{100.0f, true}, {1000.0f, false}, {60.0f, true}, {1800.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hz);
        AudioStreamPlayer player;
        player.set_stream(wav_from(sine(c.hz, 0.5f, 24000)));
        player.set_bus("Music");
        player.play();
        (void)pull(server, 9600);
        // The 9600 frames just pulled are 0.2 s, long enough for the reading to reflect this tone
        // and not the previous one. The source lasts 24000 frames, so it is still sounding here.
        const float low = analyzer->get_magnitude_for_frequency_range(40.0f, 220.0f).length();
        const float mid = analyzer->get_magnitude_for_frequency_range(220.0f, 2200.0f).length();
        const float in_band = c.low ? low : mid, out_band = c.low ? mid : low;
        EXPECT_GT(in_band, 0.4f) << "both channels near 0.5: length about 0.7";
        EXPECT_LT(out_band, in_band * 0.1f);
        player.stop();
        server.poll();
    }
    (void)pull(server, 9600);
    EXPECT_LT(analyzer->get_magnitude_for_frequency_range(40.0f, 2200.0f).length(), 1e-4f)
        << "silence reads 0";
}

TEST_F(AudioServerTest, CommandQueueOverflowIsRefusedWithAWarning) {
    LogCapture log;
    // Nothing is mixed during this loop, so no command leaves the queue. The count must stay above
    // the queue's capacity, or no warning appears and the test fails.
    for (int i = 0; i < 9000; ++i) server.set_bus_volume_db(0, -1.0f);
    EXPECT_GT(log.warnings(), 0);
    (void)pull(server, 64);  // the mixer drains what fit
}

}  // namespace
}  // namespace qv
