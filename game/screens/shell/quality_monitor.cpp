/*
 * Judges frame times window by window and returns a step number when play stays too slow. sample
 * collects the frames, and window_median_ms reduces a full window to one figure that is held
 * against the budget of the current step. One good window clears the run of bad ones.
 */
#include "game/screens/shell/quality_monitor.h"

#include <algorithm>
#include <cmath>

namespace qv {

QualityMonitor::QualityMonitor() {
    // A window at 1000 frames per second still fits; sampling never allocates.
    _samples.reserve(2048);
    // The scratch list holds a subset of the samples, so the same capacity is enough.
    _scratch.reserve(2048);
}

double QualityMonitor::window_median_ms(std::vector<double>& samples, std::vector<double>& scratch) {
    scratch.clear();
    for (double s : samples)
        if (s <= STEADY_MAX) scratch.push_back(s);
    // The 60 % test in whole numbers: of 100 frames, 60 steady ones give 600 >= 600 and are used
    // alone, while 59 fall back to all frames.
    std::vector<double>& pool = scratch.size() * 10 >= samples.size() * 6 ? scratch : samples;
    if (pool.empty()) return 0.0;
    const size_t mid = pool.size() / 2;
    // Only the middle element is put in place, which reorders the pool; sample clears its list
    // afterwards, so the order does not matter.
    std::nth_element(pool.begin(), pool.begin() + static_cast<long>(mid), pool.end());
    return pool[mid] * 1000.0;
}

int QualityMonitor::sample(double delta, double song_time, bool record_mode) {
    // Written as a negated comparison so that a NaN song time is rejected too.
    if (!_active || record_mode || !(song_time > Q_SAMPLE_START)) return 0;
    if (!std::isfinite(delta) || delta < 0.0) return 0;
    _time += delta;
    if (_samples.size() < _samples.capacity()) _samples.push_back(delta);
    if (_time < WINDOW) return 0;

    const int count = static_cast<int>(_samples.size());
    const double median = window_median_ms(_samples, _scratch);
    const double budget = _step == 0 ? Q_BUDGET_SOFT : (_step == 1 ? Q_BUDGET_HARD : Q_BUDGET_SAVE);
    // Still the number of steady frames, since the median reorders the scratch list without
    // resizing it.
    const size_t steady = _scratch.size();
    const int pool_count = steady * 10 >= _samples.size() * 6 ? static_cast<int>(steady) : count;
    const bool bad = pool_count >= MIN_SAMPLES && median > budget;
    _bad_windows = bad ? _bad_windows + 1 : 0;
    _time = 0.0;
    _samples.clear();
    ++_windows;
    if (_bad_windows < Q_BAD_WINDOWS) return 0;
    _bad_windows = 0;
    ++_step;
    if (_step >= MAX_STEP) _active = false;
    return _step;
}

}  // namespace qv
