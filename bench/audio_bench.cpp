// Mixing cost, Vorbis decode speed and the accuracy of the mix clock.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/audio/audio_effect_band_analyzer.h"
#include "platform/audio/audio_effect_hard_limiter.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_ogg_vorbis.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/core/ticks.h"
#include "support/media_encode.h"

namespace qv {
namespace {

// Three benchmarks drive the audio classes directly and report counters beside their timings. The
// mixing and clock cases play the looping sine built here, while the decode case encodes a stereo
// buffer of its own before timing starts. The clock case polls on the benchmark's thread while a
// pacing thread or the device mixes; only after polling ends does it match its clock samples
// against the recorded mixes. Its errors are then measured around their median, so a constant
// offset is reported apart from jitter and drift.
std::shared_ptr<AudioStreamWav> tone(float hz, int frames, int rate, bool loop) {
    std::vector<float> v(frames);
    for (int i = 0; i < frames; ++i) v[i] = 0.1f * std::sin(2.0f * std::numbers::pi_v<float> * hz * i / rate);
    auto s = std::make_shared<AudioStreamWav>();
    s->set_format(AudioStreamWav::FORMAT_FLOAT);
    s->set_mix_rate(rate);
    // The stream takes raw bytes, four to a float, so the samples are copied bit for bit: 44,100
    // of them become 176,400 bytes.
    std::vector<uint8_t> bytes(v.size() * 4);
    std::memcpy(bytes.data(), v.data(), bytes.size());
    s->set_data(bytes);
    if (loop) {
        s->set_loop_mode(AudioStreamWav::LOOP_FORWARD);
        // The loop end counts frames, not bytes. Both callers pass as many frames as the rate, so
        // a whole number of hertz fits a whole number of cycles and the wave joins up at the seam.
        s->set_loop_end(frames);
    }
    return s;
}

// 32 looping voices at pitches across 0.66..1.8 on two buses, a limiter on Master and an analyzer on
// "Music": the game's worst case, per device buffer.
void BM_Mix32Voices(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    // With no device open, the loop below is what pulls the buffers. The players are declared
    // later, so they are destroyed before the server.
    AudioServer server{AudioServer::Options{.open_device = false}};
    server.add_bus("Music");
    server.add_bus("Hit");
    auto limiter = std::make_shared<AudioEffectHardLimiter>();
    limiter->set_ceiling_db(-0.8f);
    server.add_bus_effect(0, limiter);
    auto analyzer = std::make_shared<AudioEffectBandAnalyzer>();
    analyzer->set_buffer_length(0.1f);
    // Effects are attached by bus index: 0 is Master and 1 is Music, the first bus added. Changing
    // the order of the add_bus calls would move the analyzer to another bus.
    server.add_bus_effect(1, analyzer);
    std::vector<std::unique_ptr<AudioStreamPlayer>> players;
    for (int i = 0; i < 32; ++i) {
        auto p = std::make_unique<AudioStreamPlayer>();
        p->set_stream(tone(200.0f + 30.0f * i, 44100, 44100, true));
        p->set_bus(i % 2 ? "Music" : "Hit");
        p->set_volume_db(-12.0f);
        // The first voice gets 0.66 and the last 1.8, in steps of about 0.037. None lands on
        // exactly 1.0: i = 9 gives about 0.991 and i = 10 about 1.028.
        p->set_pitch_scale(0.66f + (1.8f - 0.66f) * i / 31.0f);
        p->play();
        players.push_back(std::move(p));
    }
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (auto _ : state) {
        server.mix(out.data(), frames);
        benchmark::DoNotOptimize(out.data());
    }
    // The playing time of one buffer, to hold the measured cost against: 256 frames at 48 kHz last
    // 5.33 ms and 512 last 10.67 ms.
    state.counters["buffer_ms"] = 1000.0 * frames / 48000.0;
    state.counters["voices"] = server.active_voice_count();
}
BENCHMARK(BM_Mix32Voices)->Arg(256)->Arg(512)->Unit(benchmark::kMicrosecond);

// 30 s of stereo 44.1 kHz Vorbis decoded through a playback's ring (what the decoder thread does).
void BM_VorbisDecode(benchmark::State& state) {
    const int frames = 44100 * 30;
    std::vector<float> pcm(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        // Left and right are interleaved and carry different tones, so the two channels are not
        // copies of each other.
        pcm[2 * i] = 0.3f * std::sin(2.0f * std::numbers::pi_v<float> * 440.0f * i / 44100.0f);
        pcm[2 * i + 1] = 0.3f * std::sin(2.0f * std::numbers::pi_v<float> * 660.0f * i / 44100.0f);
    }
    auto ogg = AudioStreamOggVorbis::load_from_memory(test::encode_vorbis(pcm, 2, 44100));
    std::vector<float> sink(8192 * 2);
    int64_t decoded = 0;
    for (auto _ : state) {
        // The previous pass drained its playback, so each pass needs a new one from the start;
        // creating it is part of the measured time.
        auto pb = ogg->instantiate_playback(0.0);
        for (;;) {
            pb->decode_ahead();
            const int n = pb->read(sink.data(), 8192);
            decoded += n;
            // Both conditions are needed. An empty read alone leads to another decode_ahead(), and
            // finished() alone does not stop the loop while reads still bring frames.
            if (n == 0 && pb->finished()) break;
        }
    }
    // kIsRate divides the decoded seconds by the measured time: 30 s of sound decoded in 0.1 s
    // reads as 300.
    state.counters["x_realtime"] =
        benchmark::Counter(static_cast<double>(decoded) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VorbisDecode)->Unit(benchmark::kMillisecond);

// The clock a game reads (position + time since the last mix − output latency) against what the device
// has consumed: the line fitted through (mix time, frames mixed before that buffer) over the whole run.
// range(0) = 0: a thread mixing on a precise schedule; 1: SDL's dummy device.
void BM_ClockError(benchmark::State& state) {
    const bool sdl = state.range(0) == 1;
    double seconds = 60.0;
    // Text that is not a number makes atof return 0, which the lower bound turns into a one-second
    // run.
    if (const char* env = std::getenv("QV_CLOCK_SECONDS")) seconds = std::max(1.0, std::atof(env));
    for (auto _ : state) {
        AudioServer server{AudioServer::Options{.open_device = sdl, .buffer_frames = 512}};
        if (sdl && !server.is_device_open()) {
            state.SkipWithError("no audio device");
            return;
        }
        // Rate and period are read back from the server because the pacing, the frame count before
        // each mix and the conversion to seconds all depend on them.
        const int rate = server.get_mix_rate();
        const int period = server.get_buffer_frames();
        AudioStreamPlayer player;
        player.set_stream(tone(500.0f, rate, rate, true));  // loops every 1 s exactly
        player.play();
        struct Mix {
            int64_t usec, frames_before;
        };
        std::vector<Mix> mixes;
        std::thread pacer;
        std::atomic<bool> stop{false};
        if (!sdl) {
            pacer = std::thread([&] {
                std::vector<float> out(static_cast<size_t>(period) * 2);
                auto next = std::chrono::steady_clock::now();
                while (!stop.load()) {
                    // Sleeping until an absolute deadline keeps one late wake-up from delaying all
                    // later mixes. At 512 frames and 48 kHz the deadline advances by 10,666 µs,
                    // the fraction being cut off.
                    std::this_thread::sleep_until(next);
                    server.mix(out.data(), period);
                    next += std::chrono::microseconds(static_cast<int64_t>(1e6 * period / rate));
                }
            });
        }
        struct Sample {
            int64_t usec;
            double clock;
        };
        std::vector<Sample> samples;
        const int64_t start = ticks_usec();
        int64_t last_mixed = -1;
        double unwrap = 0.0, last_clock = -1.0;
        while (ticks_usec() - start < static_cast<int64_t>(seconds * 1e6)) {
            // Polling far more often than the buffers turn over gives many samples per mix: about
            // 15 for a period of 10.7 ms, if the sleeps are punctual.
            std::this_thread::sleep_for(std::chrono::microseconds(700));
            server.poll();
            const double pos = player.get_playback_position();
            const double clock = pos + server.get_time_since_last_mix() - server.get_output_latency();
            const int64_t now = ticks_usec();
            const int64_t mixed = server.get_mixed_frames();
            if (mixed != last_mixed) {
                // The snapshot taken by get_playback_position() holds the stamp of this mix.
                mixes.push_back(
                    {now - static_cast<int64_t>(server.get_time_since_last_mix() * 1e6), mixed - period});
                last_mixed = mixed;
            }
            // The tone loops every second, so the clock falls back by about 1 s at each loop. The
            // half-second threshold tells that from small backward jitter: 0.985 followed by
            // -0.013 adds one and is stored as 0.987. The first test skips the initial -1 and any
            // negative reading.
            if (last_clock >= 0.0 && clock < last_clock - 0.5) unwrap += 1.0;
            last_clock = clock;
            samples.push_back({now, clock + unwrap});
        }
        stop = true;
        // The pacer uses the server and other locals by reference, so it must end before they do;
        // destroying a std::thread that is still joinable would also end the program. In the
        // device case no thread was started.
        if (pacer.joinable()) pacer.join();
        // Truth: the device plays each buffer evenly between its callback and the next, so the heard
        // time is the mixed sample count interpolated between consecutive mixes.
        std::vector<double> err;
        // Samples and mixes are both in time order, so this index only moves forward and one pass
        // pairs them all.
        size_t k = 0;
        for (const Sample& s : samples) {
            while (k + 2 < mixes.size() && mixes[k + 1].usec <= s.usec) ++k;
            if (k + 1 >= mixes.size() || s.usec < mixes[k].usec) continue;
            const Mix& a = mixes[k];
            const Mix& b = mixes[k + 1];
            // The index stops at the last pair of mixes, so a sample taken after the final mix
            // would give a fraction above 1; the clamp holds it at that mix's count.
            const double f =
                std::min(1.0, static_cast<double>(s.usec - a.usec) / static_cast<double>(b.usec - a.usec));
            // Halfway between mixes with 5,120 and 5,632 frames before them, the heard count is
            // 5,376 frames, or 0.112 s at 48 kHz.
            const double heard =
                (a.frames_before + f * static_cast<double>(b.frames_before - a.frames_before)) / rate;
            err.push_back(s.clock - heard);
        }
        // The device's pace against wall time (SDL's dummy driver sleeps in whole milliseconds).
        const double slope = static_cast<double>(mixes.back().frames_before - mixes.front().frames_before) /
                             rate / (static_cast<double>(mixes.back().usec - mixes.front().usec) / 1e6);
        if (std::getenv("QV_CLOCK_DUMP"))
            for (size_t i = 0; i < err.size(); i += err.size() / 40) std::printf("%.6f\n", err[i]);
        // Sorting a copy leaves err in time order, which the drift figure below relies on.
        std::vector<double> sorted = err;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted[sorted.size() / 2];
        std::vector<double> abs_err;
        // Errors of 1,990, 2,000 and 2,010 µs become 10, 0 and 10 here, and the common 2,000 is
        // reported as offset_us.
        for (double e : err) abs_err.push_back(std::fabs(e - median));
        std::sort(abs_err.begin(), abs_err.end());
        const size_t tenth = err.size() / 10;
        double first = 0, last = 0;
        // One loop sums the first and the last tenth of the run; the difference of their means is
        // the drift. With fewer than ten errors both sums stay 0 and the divisor is held at 1.
        for (size_t i = 0; i < tenth; ++i) first += err[i], last += err[err.size() - 1 - i];
        state.counters["p50_us"] = 1e6 * abs_err[abs_err.size() / 2];
        state.counters["p99_us"] = 1e6 * abs_err[abs_err.size() * 99 / 100];
        state.counters["max_us"] = 1e6 * abs_err.back();
        state.counters["drift_us"] = 1e6 * (last - first) / std::max<double>(1, tenth);
        state.counters["offset_us"] = 1e6 * median;
        state.counters["device_rate"] = slope;
        state.counters["samples"] = static_cast<double>(samples.size());
    }
}
// One iteration is fixed because the body already runs for a whole minute by default.
BENCHMARK(BM_ClockError)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
