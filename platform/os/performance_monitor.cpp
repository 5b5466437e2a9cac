/*
 * Keeps the latest frame's cost figures and averages the frame rate over windows of at least one
 * second.
 */
#include "platform/os/performance_monitor.h"

#include "platform/core/object.h"

namespace qv {

void PerformanceMonitor::frame(double now, double process_usec, int draw_calls) {
    _process_ms = process_usec / 1000.0;
    _draw_calls = draw_calls;
    if (_window_start < 0.0) _window_start = now;
    ++_window_frames;
    const double elapsed = now - _window_start;
    if (elapsed >= 1.0) {
        // Dividing by the real elapsed time corrects for overrun: 30 frames in 1.5 s give 20.
        _fps = _window_frames / elapsed;
        _window_frames = 0;
        _window_start = now;
    }
}

int64_t PerformanceMonitor::object_count() const {
    return Object::live_count();
}

}  // namespace qv
