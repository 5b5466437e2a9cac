#pragma once
// Spectrum analyzer: the callback windows the last `buffer_length` seconds, runs an FFT every quarter
// window and publishes the magnitudes through a lock-free triple buffer; the main thread asks for the
// magnitude over a frequency range (left, right).
#include <atomic>
#include <memory>
#include <vector>

#include "platform/audio/audio_effect.h"
#include "platform/core/vec2.h"

namespace qv {

class AudioEffectBandAnalyzer : public AudioEffect {
  public:
    [[nodiscard]] AudioEffectKind kind() const override { return AudioEffectKind::SpectrumAnalyzer; }
    [[nodiscard]] std::shared_ptr<AudioEffectInstance> instantiate(int mix_rate) override;

    void set_buffer_length(float seconds) { _buffer_length = seconds; }  // applies to new instances

  private:
    float _buffer_length = 2.0f;
};

class AudioEffectBandAnalyzerInstance : public AudioEffectInstance {
  public:
    enum MagnitudeMode { MAGNITUDE_AVERAGE, MAGNITUDE_MAX };

    AudioEffectBandAnalyzerInstance(int mix_rate, float buffer_length);
    ~AudioEffectBandAnalyzerInstance() override;

    void process(float* stereo, int frames) override;

    // Main thread: peak (or mean) amplitude of the bins whose centre lies in [from_hz, to_hz]; a full
    // scale sine reads about 1.0 in its band.
    [[nodiscard]] Vec2 get_magnitude_for_frequency_range(float from_hz, float to_hz,
                                                         MagnitudeMode mode = MAGNITUDE_MAX);
    [[nodiscard]] int fft_size() const { return _fft_size; }

  private:
    void analyze();

    int _rate;
    int _fft_size;
    int _hop;
    int _bins;
    struct Fft;
    std::unique_ptr<Fft> _fft;
    std::vector<float> _history;  // stereo ring of the last fft_size frames
    int _write = 0;
    int _since_analysis = 0;
    std::vector<float> _window;
    std::vector<float> _scratch_in;
    std::vector<float> _scratch_out;  // kiss_fft_cpx pairs
    // Triple buffer of magnitudes [left bins..., right bins...].
    std::vector<float> _slots[3];
    int _back = 0;
    int _front = 1;
    std::atomic<int> _middle{2};
};

}  // namespace qv
