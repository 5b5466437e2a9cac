#pragma once
// Shared pieces of the audio tests: a server without a device, pulled by hand, and stream makers.
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <vector>

#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_wav.h"

namespace qv::test {

// Mono float samples -> a WAV stream at `rate`.
inline std::shared_ptr<AudioStreamWav> wav_from(const std::vector<float>& mono, int rate = 48000) {
    auto s = std::make_shared<AudioStreamWav>();
    s->set_format(AudioStreamWav::FORMAT_FLOAT);
    s->set_mix_rate(rate);
    std::vector<uint8_t> bytes(mono.size() * 4);
    std::memcpy(bytes.data(), mono.data(), bytes.size());
    s->set_data(bytes);
    return s;
}

inline std::vector<float> sine(float hz, float amplitude, int frames, int rate = 48000) {
    std::vector<float> v(frames);
    for (int i = 0; i < frames; ++i)
        v[i] = amplitude * std::sin(2.0f * std::numbers::pi_v<float> * hz * static_cast<float>(i) / rate);
    return v;
}

// Pulls `frames` stereo frames from the server in device-sized buffers.
inline std::vector<float> pull(AudioServer& server, int frames, int buffer = 512) {
    std::vector<float> out(static_cast<size_t>(frames) * 2);
    for (int at = 0; at < frames; at += buffer)
        server.mix(out.data() + 2 * at, std::min(buffer, frames - at));
    return out;
}

inline float peak(const std::vector<float>& s) {
    float p = 0.0f;
    for (float v : s) p = std::max(p, std::fabs(v));
    return p;
}

}  // namespace qv::test
