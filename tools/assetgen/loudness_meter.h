#pragma once
// Loudness of a stereo signal as a listener's meter reads it: integrated loudness over gated
// 400 ms blocks of the K-weighted signal, and the true peak between the samples (4x oversampled).
#include <vector>

namespace qv::assetgen {

class LoudnessMeter {
  public:
    // Integrated loudness in LUFS; -70 or below for silence.
    [[nodiscard]] static double integrated_lufs(const std::vector<float>& left,
                                                const std::vector<float>& right, int rate);
    // The highest level the signal reaches between its samples, in dB of full scale (dBTP).
    [[nodiscard]] static double true_peak_db(const std::vector<float>& left, const std::vector<float>& right);
};

}  // namespace qv::assetgen
