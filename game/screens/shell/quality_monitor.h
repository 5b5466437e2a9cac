#pragma once
// Adaptive quality of one play: frame times gathered in 2 s windows once the song passes 6 s; three
// slow windows in a row take one step down (weak glow, power-saving backdrop, low effects level).
// The screen feeds it the frames it may sample and carries out the step it returns.
#include <array>
#include <vector>

namespace qv {

class QualityMonitor {
  public:
    static constexpr double Q_BUDGET_SOFT = 19.0;  // ms, before any step
    static constexpr double Q_BUDGET_HARD = 21.5;  // after one step
    static constexpr double Q_BUDGET_SAVE = 26.0;  // after two or more
    static constexpr int Q_BAD_WINDOWS = 3;
    static constexpr double Q_SAMPLE_START = 6.0;  // s of song time
    static constexpr double WINDOW = 2.0;          // s
    static constexpr double STEADY_MAX = 0.1;      // s: longer frames are hitches
    static constexpr int MIN_SAMPLES = 20;
    static constexpr int MAX_STEP = 3;

    QualityMonitor();

    void arm() { _active = true; }
    [[nodiscard]] bool active() const { return _active; }
    // One frame of `delta` s at song time `song_time`; the quality step taken now (1..3) or 0.
    int sample(double delta, double song_time, bool record_mode);

    [[nodiscard]] int step() const { return _step; }
    [[nodiscard]] int bad_windows() const { return _bad_windows; }
    [[nodiscard]] double window_time() const { return _time; }
    [[nodiscard]] int windows_judged() const { return _windows; }
    // The median of a window in ms (the steady frames when they are at least 60 % of it).
    [[nodiscard]] static double window_median_ms(std::vector<double>& samples, std::vector<double>& scratch);

  private:
    bool _active = false;
    double _time = 0.0;
    std::vector<double> _samples;
    std::vector<double> _scratch;
    int _bad_windows = 0;
    int _step = 0;
    int _windows = 0;
};

}  // namespace qv
