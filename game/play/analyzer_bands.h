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

#include "game/play/band_source.h"

namespace qv {

class AudioEffectBandAnalyzerInstance;

class AnalyzerBands : public BandSource {
  public:
    static constexpr double SCALE = 0.15;

    explicit AnalyzerBands(std::shared_ptr<AudioEffectBandAnalyzerInstance> analyzer = nullptr)
        : _analyzer(std::move(analyzer)) {}
    void set_analyzer(std::shared_ptr<AudioEffectBandAnalyzerInstance> analyzer) {
        _analyzer = std::move(analyzer);
    }

    // The length of the (left, right) peak magnitude over the band, times SCALE; 0 without analyzer.
    [[nodiscard]] double band_magnitude(double from_hz, double to_hz) override;

  private:
    std::shared_ptr<AudioEffectBandAnalyzerInstance> _analyzer;
};

}  // namespace qv
