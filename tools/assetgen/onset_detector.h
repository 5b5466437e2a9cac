#pragma once
// Finds the attacks a listener hears in a mix (spectral flux with an adaptive threshold), so that
// chart notes are only placed where the music really strikes.
#include <vector>

namespace qv::assetgen {

// Onset times in seconds, ascending.
[[nodiscard]] std::vector<double> detect_onsets(const std::vector<float>& mono, int rate);

}  // namespace qv::assetgen
