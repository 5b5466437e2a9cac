#pragma once
// What the real-path frame benchmarks share: a hidden window with the GL backend on whatever driver
// the machine has, the main thread's CPU clock and the resident memory of the process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <fstream>
#include <memory>
#include <vector>

#include "median.h"
#include "platform/os/window.h"
#include "platform/render/gl/gl_backend.h"

namespace qv::bench {

struct GlFrameProbe {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlBackend> backend;

    // Opens the window and the backend; false (and the benchmark skipped with the reason) when the
    // machine has no display or no GL 3.3.
    bool open(benchmark::State& state, int width, int height) {
        WindowSettings ws;
        ws.width = width;
        ws.height = height;
        ws.visible = false;
        ws.vsync = false;
        window = Window::create(ws);
        if (!window) {
            state.SkipWithError("no window");
            return false;
        }
        backend = std::make_unique<GlBackend>();
        if (!backend->is_valid()) {
            state.SkipWithError("no GL 3.3");
            return false;
        }
        return true;
    }
};

inline double thread_cpu_ms() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

inline double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * 4096.0 / (1024.0 * 1024.0);
}

}  // namespace qv::bench
