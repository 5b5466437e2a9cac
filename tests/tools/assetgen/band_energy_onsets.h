#pragma once
// An onset detector of another kind than the generator's own: no spectra at all, but the loudness
// envelopes of three filtered bands (bass, middle, treble) in the time domain. An attack is a
// sudden rise of a band's level over the level a few milliseconds before, summed over the bands
// and picked where it peaks clearly above its neighbourhood.
#include <vector>

namespace qv::assetgen {

struct Attack {
    double t = 0.0;     // seconds
    float rise = 0.0f;  // summed rise of the bands' levels, dB
};

struct BandEnergyOnsets {
    // Attacks in time order.
    [[nodiscard]] static std::vector<Attack> attacks(const std::vector<float>& mono, int rate);
    // Onset times in seconds, ascending.
    [[nodiscard]] static std::vector<double> detect(const std::vector<float>& mono, int rate);
};

}  // namespace qv::assetgen
