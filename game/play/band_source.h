#pragma once
// The music's spectrum as the play's energy reads it: the magnitude over a band of frequencies.
namespace qv {

class BandSource {
  public:
    virtual ~BandSource() = default;
    // Length of the (left, right) magnitude over [from_hz, to_hz]; a full-scale sine inside the band
    // reads about 1.41 (1.0 per channel).
    [[nodiscard]] virtual double band_magnitude(double from_hz, double to_hz) = 0;
};

}  // namespace qv
