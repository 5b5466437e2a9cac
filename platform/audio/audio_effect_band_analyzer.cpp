/*
 * Measures how strong a frequency band is in a bus's stereo signal. The audio callback writes
 * samples into a ring and, each quarter window, turns the latest window into magnitudes per bin.
 * Finished spectra pass to the reader by swapping slot indices through one atomic, so neither side
 * waits for the other. `_back` belongs to the callback and `_front` to the reader, which means
 * queries must come from one thread at a time.
 */
#include "platform/audio/audio_effect_band_analyzer.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {

struct AudioEffectBandAnalyzerInstance::Fft {
    kiss_fftr_cfg cfg = nullptr;
    ~Fft() { kiss_fftr_free(cfg); }
};

std::shared_ptr<AudioEffectInstance> AudioEffectBandAnalyzer::instantiate(int mix_rate) {
    return std::make_shared<AudioEffectBandAnalyzerInstance>(mix_rate, _buffer_length);
}

AudioEffectBandAnalyzerInstance::AudioEffectBandAnalyzerInstance(int mix_rate, float buffer_length)
    : _rate(mix_rate), _fft(std::make_unique<Fft>()) {
    // The power of two nearest the asked length: 0.1 s at 48 kHz gives 4096 (11.7 Hz bins).
    const double want = std::max(0.005, static_cast<double>(buffer_length)) * mix_rate;
    // With 4800 frames wanted, 2048 * 1.5 = 3072 is still below, so the size doubles to 4096,
    // where 6144 stops it. The result stays within 256 to 16384.
    _fft_size = 256;
    while (_fft_size < 16384 && _fft_size * 1.5 < want) _fft_size *= 2;
    _hop = _fft_size / 4;
    _bins = _fft_size / 2 + 1;
    _fft->cfg = kiss_fftr_alloc(_fft_size, 0, nullptr, nullptr);
    // All buffers get their full size here, so that process() never allocates.
    _history.assign(static_cast<size_t>(_fft_size) * 2, 0.0f);
    _window.resize(_fft_size);
    double sum = 0.0;
    for (int i = 0; i < _fft_size; ++i) {
        _window[i] = 0.5f - 0.5f * std::cos(2.0f * std::numbers::pi_v<float> * i / (_fft_size - 1));
        sum += _window[i];
    }
    // Scale so a sine of amplitude A peaks at A in its bin.
    const float norm = static_cast<float>(2.0 / sum);
    // A real sine splits its energy between a positive and a negative frequency, so its bin holds
    // A * sum / 2; hence the factor 2 / sum.
    for (float& w : _window) w *= norm;
    _scratch_in.resize(_fft_size);
    _scratch_out.resize(static_cast<size_t>(_bins) * 2);
    // Each slot holds all left magnitudes first, then all right ones from index `_bins`.
    for (auto& s : _slots) s.assign(static_cast<size_t>(_bins) * 2, 0.0f);
}

// Defined here because destroying the unique_ptr needs the complete `Fft` type.
AudioEffectBandAnalyzerInstance::~AudioEffectBandAnalyzerInstance() = default;

void AudioEffectBandAnalyzerInstance::process(float* stereo, int frames) {
    for (int i = 0; i < frames; ++i) {
        _history[2 * _write] = stereo[2 * i];
        _history[2 * _write + 1] = stereo[2 * i + 1];
        _write = (_write + 1) % _fft_size;
        if (++_since_analysis >= _hop) {
            _since_analysis = 0;
            // `_write` has already advanced and now points at the oldest frame, which is where
            // analyze() starts reading.
            analyze();
        }
    }
}

void AudioEffectBandAnalyzerInstance::analyze() {
    std::vector<float>& out = _slots[_back];
    auto* cpx = reinterpret_cast<kiss_fft_cpx*>(_scratch_out.data());
    for (int ch = 0; ch < 2; ++ch) {
        for (int i = 0; i < _fft_size; ++i) {
            const int idx = (_write + i) % _fft_size;  // oldest first
            _scratch_in[i] = _history[2 * idx + ch] * _window[i];
        }
        kiss_fftr(_fft->cfg, _scratch_in.data(), cpx);
        for (int b = 0; b < _bins; ++b) out[ch * _bins + b] = std::hypot(cpx[b].r, cpx[b].i);
    }
    // The fresh bit (4) travels with the slot index, so the reader never takes a stale slot.
    _back = _middle.exchange(_back | 4, std::memory_order_acq_rel) & 3;
}

Vec2 AudioEffectBandAnalyzerInstance::get_magnitude_for_frequency_range(float from_hz, float to_hz,
                                                                        MagnitudeMode mode) {
    // Without the fresh bit the reader keeps its current slot, so repeated queries between
    // analyses see the same spectrum. The swap puts the old front back without the bit, marking
    // the middle as consumed.
    if (_middle.load(std::memory_order_acquire) & 4)
        _front = _middle.exchange(_front, std::memory_order_acq_rel) & 3;
    if (to_hz < from_hz) std::swap(from_hz, to_hz);
    const float bin_hz = static_cast<float>(_rate) / _fft_size;
    // Only bins centred inside the band count. At 48 kHz and 4096 points, 100 to 200 Hz gives bins
    // 9 to 17.
    const int lo = std::clamp(static_cast<int>(std::ceil(from_hz / bin_hz)), 0, _bins - 1);
    const int hi = std::clamp(static_cast<int>(std::floor(to_hz / bin_hz)), 0, _bins - 1);
    const std::vector<float>& m = _slots[_front];
    Vec2 result;
    // A band that falls between two bin centres, such as 100 to 105 Hz there, gives lo = 9 and hi
    // = 8 and has nothing to report.
    if (hi < lo) return result;
    for (int b = lo; b <= hi; ++b) {
        if (mode == MAGNITUDE_MAX) {
            result.x = std::max(result.x, m[b]);
            result.y = std::max(result.y, m[_bins + b]);
        } else {
            result.x += m[b];
            result.y += m[_bins + b];
        }
    }
    if (mode == MAGNITUDE_AVERAGE) result = result / static_cast<float>(hi - lo + 1);
    return result;
}

}  // namespace qv
