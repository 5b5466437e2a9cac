#pragma once
#include <algorithm>
#include <cstddef>
#include <vector>

namespace qv::bench {

// The middle of a run's figures (0 for none): one slow frame or sample does not move it.
inline double median_of(std::vector<double> samples) {
    if (samples.empty()) return 0.0;
    const auto mid = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
    std::nth_element(samples.begin(), mid, samples.end());
    return *mid;
}

}  // namespace qv::bench
