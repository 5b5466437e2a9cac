#pragma once
// A song's tone colour as one vector: the mean of its mel-cepstral coefficients 1-12 over every
// frame that sounds (the level, coefficient 0, left out), and where its power lies, from a Fourier
// spectrum rather than from filters, so bands add up to the whole.
#include <vector>

namespace qv::assetgen {

struct TimbreProfile {
    std::vector<double> mfcc;  // mean coefficients 1-12
    double low_share = 0.0;    // power below 150 Hz over all power
    double high_share = 0.0;   // power above 2 kHz over all power

    [[nodiscard]] static TimbreProfile of(const std::vector<float>& mono, int rate);
    // Cosine similarity of two profiles' coefficient vectors, -1 .. 1.
    [[nodiscard]] static double similarity(const TimbreProfile& a, const TimbreProfile& b);
};

}  // namespace qv::assetgen
