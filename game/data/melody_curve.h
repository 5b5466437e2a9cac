#pragma once
// A song's pitch track sampled at a fixed step: gives a lane that follows the melody's height and a
// pitch snapped to the song's most used pitch classes. Answers without a value are NaN.
#include <string_view>
#include <vector>

#include "platform/core/variant.h"

namespace qv {

class MelodyCurve {
  public:
    static constexpr double DEFAULT_STEP = 0.05;
    static constexpr double MIN_STEP = 0.005;  // a finer or non-positive step is refused
    static constexpr int MIN_PITCHES = 8;

    MelodyCurve() = default;  // the empty curve
    // From a melody file's JSON; the empty curve (one warning) when it is malformed.
    [[nodiscard]] static MelodyCurve from_json(std::string_view text, std::string_view path);
    [[nodiscard]] static MelodyCurve from_variant(const Variant& root, std::string_view path);

    [[nodiscard]] double step() const { return _step; }
    [[nodiscard]] const std::vector<double>& midi() const { return _midi; }
    [[nodiscard]] double lo() const { return _lo; }
    [[nodiscard]] double hi() const { return _hi; }
    [[nodiscard]] double mid() const { return _mid; }
    [[nodiscard]] const std::vector<int>& scale() const { return _scale; }
    [[nodiscard]] bool empty() const { return _midi.empty(); }

    [[nodiscard]] double raw_pitch_at(double t) const;  // nearest voiced sample within 0.4 s
    [[nodiscard]] double lane_at(double t) const;       // -0.8..0.8, continuous
    [[nodiscard]] double midi_at(double t) const;       // whole note snapped to the scale
    // round(raw) moved to the nearest class of the scale (the first met on a tie); unchanged without one.
    [[nodiscard]] static double snap_to_scale(double raw, const std::vector<int>& scale);

  private:
    [[nodiscard]] static MelodyCurve from_samples(double step, std::vector<double> samples);

    double _step = DEFAULT_STEP;
    std::vector<double> _midi;
    double _lo = 0.0;
    double _hi = 0.0;
    double _mid = 0.0;
    std::vector<int> _scale;
};

}  // namespace qv
