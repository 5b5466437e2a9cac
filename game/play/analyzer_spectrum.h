#pragma once
// The play's energy reads the music through this: the spectrum analyzer on the "Music" bus, with its
// magnitudes put on one fixed scale.
//
// The analyzer reads about 1.0 per channel for a full-scale sine in its band, so a full-scale stereo
// sine gives a band magnitude of sqrt(2) x SCALE. Mixed music peaks far below full scale in any one
// bin but would still saturate the energy's level (2 sqrt(low) + 0.9 sqrt(mid)) at 1 nearly all the
// time; SCALE brings a mastered song's level into the middle of its range, so the beat and the music
// both move the field.
#include <memory>

#include "game/play/spectrum_source.h"

namespace qv {

class AudioEffectSpectrumAnalyzerInstance;

class AnalyzerSpectrum : public SpectrumSource {
  public:
    static constexpr double SCALE = 0.15;

    explicit AnalyzerSpectrum(std::shared_ptr<AudioEffectSpectrumAnalyzerInstance> analyzer = nullptr)
        : _analyzer(std::move(analyzer)) {}
    void set_analyzer(std::shared_ptr<AudioEffectSpectrumAnalyzerInstance> analyzer) {
        _analyzer = std::move(analyzer);
    }

    // The length of the (left, right) peak magnitude over the band, times SCALE; 0 without analyzer.
    [[nodiscard]] double band_magnitude(double from_hz, double to_hz) override;

  private:
    std::shared_ptr<AudioEffectSpectrumAnalyzerInstance> _analyzer;
};

}  // namespace qv
