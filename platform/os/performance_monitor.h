#pragma once
// PerformanceMonitor: the counters the game shows in its performance overlay. Fed once per frame.
#include <cstdint>

namespace qv {

class PerformanceMonitor {
  public:
    // Call once per presented frame: `now` in seconds (ticks), the frame's process time and draw calls.
    void frame(double now_seconds, double process_usec, int draw_calls);

    [[nodiscard]] double fps() const { return _fps; }  // frames in the last full second
    [[nodiscard]] double process_ms() const { return _process_ms; }
    [[nodiscard]] int draw_calls() const { return _draw_calls; }
    [[nodiscard]] int64_t object_count() const;  // live engine objects (nodes, tweens, timers)

  private:
    double _window_start = -1.0;
    int _window_frames = 0;
    double _fps = 0.0;
    double _process_ms = 0.0;
    int _draw_calls = 0;
};

}  // namespace qv
