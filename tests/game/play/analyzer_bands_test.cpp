/*
 * Checks how loud the music reads, from mixed audio up to the play's energy. The first tests play
 * a stream into a bus of a server without an output device, pull the mix by hand and read the
 * bus's analyzer through AnalyzerBands. The energy test swaps that chain for a source of fixed
 * magnitude, so PlayLoop's result can be worked out exactly. Both halves meet in BandSource, and
 * level_of uses the weights the loop is expected to apply.
 */
#include "game/play/analyzer_bands.h"

#include <gtest/gtest.h>

#include "play_loop_probe.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "game/play/play_loop.h"
#include "platform/audio/audio_effect_band_analyzer.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_ogg_vorbis.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/audio/audio_stream_wav.h"
#include "play_fixture.h"

namespace qv {
namespace {

// A "Music" bus with the analyzer the play screen adds (0.1 s window), mixed by hand.
struct MusicBus {
    AudioServer server{AudioServer::Options{.open_device = false}};
    std::shared_ptr<AudioEffectBandAnalyzerInstance> analyzer;
    AudioStreamPlayer player;

    MusicBus() {
        const int bus = server.add_bus("Music");
        auto effect = std::make_shared<AudioEffectBandAnalyzer>();
        effect->set_buffer_length(0.1f);
        server.add_bus_effect(bus, effect);
        analyzer =
            std::static_pointer_cast<AudioEffectBandAnalyzerInstance>(server.get_bus_effect_instance(bus, 0));
        player.set_bus("Music");
    }
    // Works in blocks of at most 512 stereo frames, the size of the buffer, so the last may be
    // short: 2400 frames go as four of 512 and one of 352. The server is polled once, after the
    // whole request.
    void mix(int frames) {
        std::vector<float> out(512 * 2);
        for (int at = 0; at < frames; at += 512) server.mix(out.data(), std::min(512, frames - at));
        server.poll();
    }
};

// Magnitudes 0.04 and 0.01 give 2.0 * 0.2 + 0.9 * 0.1 = 0.49. Because of the clamp, a saturated
// reading shows as exactly 1.0.
double level_of(BandSource& s) {
    return std::clamp(
        2.0 * std::sqrt(s.band_magnitude(40.0, 220.0)) + 0.9 * std::sqrt(s.band_magnitude(220.0, 2200.0)),
        0.0, 1.0);
}

TEST(AnalyzerBands, FullScaleSineReadsItsDocumentedMagnitude) {
    MusicBus bus;
    ASSERT_NE(bus.analyzer, nullptr);
    // A bin's own frequency near 100 Hz, so no energy leaks between bins.
    const double bin_hz = 48000.0 / bus.analyzer->fft_size();
    // With a 4096-point FFT, for example, bins are 11.72 Hz apart and the tone moves from 100 Hz
    // to bin 9, at 105.47 Hz.
    const double hz = bin_hz * std::round(100.0 / bin_hz);
    std::vector<float> sine(48000);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] =
            static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * static_cast<double>(i) / 48000.0));
    auto wav = std::make_shared<AudioStreamWav>();
    wav->set_format(AudioStreamWav::FORMAT_FLOAT);
    wav->set_mix_rate(48000);
    std::vector<uint8_t> bytes(sine.size() * 4);
    std::memcpy(bytes.data(), sine.data(), bytes.size());
    wav->set_data(bytes);
    bus.player.set_stream(wav);
    bus.player.play();
    bus.mix(24000);
    AnalyzerBands s(bus.analyzer);
    EXPECT_NEAR(s.band_magnitude(40.0, 220.0), std::sqrt(2.0) * AnalyzerBands::SCALE,
                0.1 * AnalyzerBands::SCALE);
    EXPECT_LT(s.band_magnitude(220.0, 2200.0), 0.05 * AnalyzerBands::SCALE);
    AnalyzerBands none;
    EXPECT_EQ(none.band_magnitude(40.0, 220.0), 0.0);
}

TEST(AnalyzerBands, GeneratedSongsKeepTheLevelInsideItsRange) {
    const std::string folder = std::string(QV_TEST_RESOURCE_DIR) + "/assets/audio/";
    std::vector<std::string> songs;
    std::error_code ec;
    // With the error code, a missing folder gives an empty range instead of an exception, and the
    // test is then skipped.
    for (const auto& e : std::filesystem::directory_iterator(folder, ec))
        if (e.path().extension() == ".ogg") songs.push_back(e.path().string());
    if (songs.empty()) GTEST_SKIP() << "generated songs not built";
    // Directory order is unspecified; sorting makes the pick of every eighth song repeatable.
    std::sort(songs.begin(), songs.end());
    for (size_t k = 0; k < songs.size(); k += 8) {  // a few songs keep the test quick
        SCOPED_TRACE(songs[k]);
        MusicBus bus;
        auto stream = AudioStreamOggVorbis::load_from_file(songs[k]);
        ASSERT_NE(stream, nullptr);
        bus.player.set_stream(stream);
        bus.player.play();
        AnalyzerBands s(bus.analyzer);
        double sum = 0.0, top = 0.0;
        int n = 0;
        for (double t = 0.0; t < std::min(40.0, stream->get_length() - 1.0); t += 0.05) {
            bus.server.finish_decoding_ahead();
            bus.mix(2400);          // 0.05 s, the play's reading interval
            if (t < 5.0) continue;  // past the intro
            const double level = level_of(s);
            sum += level;
            top = std::max(top, level);
            ++n;
        }
        // A song of six seconds or less leaves no reading after the intro, so stop before dividing
        // by zero.
        ASSERT_GT(n, 0);
        const double mean = sum / n;
        EXPECT_GT(mean, 0.05);
        EXPECT_LT(mean, 0.95);
        EXPECT_LT(top, 1.0) << "never pinned at the top";
    }
}

}  // namespace
}  // namespace qv

namespace qv {
namespace {

// Ignores the band limits, so both terms of the level share one root: (2.0 + 0.9) * sqrt(value),
// capped at 1.
struct LoudSpectrum : BandSource {
    double value = 0.0;
    double band_magnitude(double, double) override { return value; }
};

TEST(PlayEnergy, FollowsBeatAndLevelAndALongFrameLandsOnTheTarget) {
    auto field = test::make_field({});  // 120 bpm: 0.5 s per beat; the clock stands at 0 (phase 0)
    struct Case {
        double magnitude;  // of both bands
        double target;
    };
    // Magnitude 0.01 has root 0.1, level 0.29 and target 0.64 + 0.1595 = 0.7995. Magnitude 4.0
    // would give level 5.8, which the cap holds at 1, for a target of 1.19.
    for (const Case& c : {Case{0.0, 0.22 + 0.42}, Case{0.01, 0.22 + 0.42 + 0.55 * (2.9 * 0.1)},
                          Case{4.0, 0.22 + 0.42 + 0.55}}) {
        SCOPED_TRACE(c.magnitude);
        LoudSpectrum loud;
        loud.value = c.magnitude;
        PlayLoop loop(*field, nullptr, &loud);
        loop.start();
        PlayLoopProbe::update_energy(loop, 1.0);  // a one-second frame: weight 7 clamped to 1
        EXPECT_NEAR(loop.energy(), c.target, 1e-12);
        EXPECT_NEAR(loop.spectrum_level(), std::min(1.0, 2.9 * std::sqrt(c.magnitude)), 1e-12);
    }
    // Without a source the level is 0 and the target 0.64. Energy starts at 0.35 and closes 7/60
    // of the gap in this frame, reaching about 0.3838.
    PlayLoop silent(*field);
    silent.start();
    PlayLoopProbe::update_energy(silent, 1.0 / 60.0);
    EXPECT_NEAR(silent.energy(), 0.35 + (0.64 - 0.35) * 7.0 / 60.0, 1e-12);
}

}  // namespace
}  // namespace qv
