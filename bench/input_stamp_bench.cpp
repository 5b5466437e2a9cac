// How late input time stamps are: keys are injected into a real window under an X server (XTest)
// at known times on the microsecond clock while the game loop runs at 120 Hz and draws; each key's
// stamp is compared with its injection time. "sdl_ms_at_poll" stamps as the loop did before
// (SDL's millisecond stamp, set when events are pumped at the start of a frame, the frame cap
// sleeping); "arrival" is the window's own path (event watch, events pumped while the frame
// waits, the X server's own event time merged in).
// Run under Xvfb: xvfb-run -s "-screen 0 1920x1080x24" build/release/bench/bench_input_stamp
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "platform/core/ticks.h"
#include "platform/input/sdl_input.h"
#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/node2d.h"
#include "platform/scene/scene_tree.h"

// Last: the X headers define macros (None, True, ...) that clash with names above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace qv {
namespace {

constexpr int FPS = 120;
constexpr int PRESSES = 400;
constexpr int NOTES = 250;  // what software GL draws well inside a 120 Hz frame on a shared machine

// A frame's worth of drawing, recorded again every frame: note-like discs and rings.
struct Field : Node2D {
    Field() { set_process(true); }
    void _process(double) override { queue_redraw(); }
    void _draw(DrawList& list) override {
        phase += 0.01f;
        for (int i = 0; i < NOTES; ++i) {
            const float x = 20.0f + static_cast<float>((i * 37) % 600);
            const float y = 20.0f + std::fmod(static_cast<float>((i * 53) % 320) + phase * 100.0f, 320.0f);
            list.draw_circle({x, y}, 9.0f, Color(0.3f, 0.7f, 1.0f, 0.8f));
            list.draw_arc({x, y}, 12.0f, 0.0f, 6.2832f, 16, Color(1, 1, 1, 0.6f), 2.0f);
        }
    }
    float phase = 0.0f;
};

struct KeyLog : Node {
    void _input(InputEvent& e) override {
        if (e.kind == InputKind::Key && e.pressed && !e.echo) stamps.push_back(e.time_usec);
    }
    std::vector<int64_t> stamps;
};

struct Figures {
    double median = 0, p99 = 0, max = 0, mean_frame_ms = 0, server_median = 0, server_p99 = 0;
    bool system_time = false;
    int matched = 0;
};

// Presses keys through XTest from its own connection, at random moments unrelated to the frames.
void inject(std::vector<int64_t>& times, std::vector<double>& server_ms, std::atomic<bool>& done) {
    Display* dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        done = true;
        return;
    }
    const KeyCode kc = XKeysymToKeycode(dpy, XK_a);
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> gap(9000, 31000), hold(2000, 6000);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the window is mapped and drawing
    for (int i = 0; i < PRESSES; ++i) {
        // The key exists for the server once the request is written: that moment is its known time.
        XTestFakeKeyEvent(dpy, kc, True, CurrentTime);
        XFlush(dpy);
        const int64_t sent = ticks_usec();
        times.push_back(sent);
        // How long the server takes to get to a request: a floor under any stamp's error.
        XSync(dpy, False);
        server_ms.push_back(static_cast<double>(ticks_usec() - sent) / 1000.0);
        std::this_thread::sleep_for(std::chrono::microseconds(hold(rng)));
        XTestFakeKeyEvent(dpy, kc, False, CurrentTime);
        XFlush(dpy);
        std::this_thread::sleep_for(std::chrono::microseconds(gap(rng)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    XCloseDisplay(dpy);
    done = true;
}

const char* run(bool arrival_path, bool present, Figures& out) {
    if (!getenv("DISPLAY")) return "no DISPLAY: run under Xvfb";
    setenv("SDL_VIDEODRIVER", "x11", 1);
    Resources::set_root(QV_TEST_RESOURCE_DIR);
    WindowSettings ws;
    ws.vsync = false;
    // Small enough that software GL and the X server's copy of each frame hold 120 Hz.
    ws.width = 640;
    ws.height = 360;
    auto window = Window::create(ws);
    if (!window) return "no window";
    GlBackend backend;
    if (!backend.is_valid()) return "no GL 3.3 context";
    backend.set_present_to_window(present);
    SceneTree tree;
    CanvasRenderer renderer;
    window->attach(tree, renderer, backend);
    window->set_max_fps(FPS);
    tree.root()->make_child<Field>();
    auto* log = tree.root()->make_child<KeyLog>();
    std::vector<int64_t> old_stamps;
    if (!arrival_path) {
        auto hooks = tree.hooks();
        hooks.wait = nullptr;  // the cap sleeps
        hooks.poll_input = [&old_stamps](SceneTree&) {
            SDL_Event ev;
            while (SDL_PollEvent(&ev)) {
                if (ev.type == SDL_KEYDOWN && !ev.key.repeat)
                    old_stamps.push_back(
                        SdlInput::event_time_usec(ev.common.timestamp, SDL_GetTicks(), ticks_usec()));
            }
        };
        tree.set_hooks(std::move(hooks));
    }
    // Keyboard focus follows the pointer on a bare X server: put it over the window.
    if (Display* dpy = XOpenDisplay(nullptr)) {
        XTestFakeMotionEvent(dpy, -1, DisplayWidth(dpy, 0) / 2, DisplayHeight(dpy, 0) / 2, CurrentTime);
        XFlush(dpy);
        XCloseDisplay(dpy);
    }
    std::vector<int64_t> injected;
    injected.reserve(PRESSES);
    std::atomic<bool> done{false};
    std::vector<double> server_ms;
    std::thread injector(inject, std::ref(injected), std::ref(server_ms), std::ref(done));
    const int64_t start = ticks_usec();
    const uint64_t frames_before = tree.frame_count();
    while (!done) {
        // One frame of run(): step, then the cap's wait (sleep or pump).
        const int64_t frame_start = ticks_usec();
        tree.step(1.0 / FPS);
        const int64_t target = frame_start + 1000000 / FPS;
        if (tree.hooks().wait) {
            tree.hooks().wait(target);
        } else if (const int64_t left = target - ticks_usec(); left > 0) {
            std::this_thread::sleep_for(std::chrono::microseconds(left));
        }
    }
    injector.join();
    out.system_time = window->event_stamper() && window->event_stamper()->uses_system_time();
    const double seconds = static_cast<double>(ticks_usec() - start) / 1e6;
    out.mean_frame_ms = seconds * 1000.0 / static_cast<double>(tree.frame_count() - frames_before);
    const std::vector<int64_t>& stamps = arrival_path ? log->stamps : old_stamps;
    if (stamps.size() != injected.size()) {
        fprintf(stderr, "injected %zu, stamped %zu\n", injected.size(), stamps.size());
        return "lost or extra key presses";
    }
    std::vector<double> err;
    for (size_t i = 0; i < stamps.size(); ++i)
        err.push_back(static_cast<double>(stamps[i] - injected[i]) / 1000.0);
    std::sort(err.begin(), err.end());
    out.matched = static_cast<int>(err.size());
    out.median = err[err.size() / 2];
    out.p99 = err[std::min(err.size() - 1, err.size() * 99 / 100)];
    out.max = err.back();
    std::sort(server_ms.begin(), server_ms.end());
    out.server_median = server_ms[server_ms.size() / 2];
    out.server_p99 = server_ms[std::min(server_ms.size() - 1, server_ms.size() * 99 / 100)];
    return "";
}

void report(benchmark::State& state, bool arrival_path, bool present = true) {
    Figures f;
    const char* err = "";
    for (auto _ : state) err = run(arrival_path, present, f);
    if (*err) {
        state.SkipWithError(err);
        return;
    }
    state.counters["err_median_ms"] = f.median;
    state.counters["err_p99_ms"] = f.p99;
    state.counters["err_max_ms"] = f.max;
    state.counters["frame_ms"] = f.mean_frame_ms;
    state.counters["server_rt_median_ms"] = f.server_median;
    state.counters["server_rt_p99_ms"] = f.server_p99;
    state.counters["presses"] = f.matched;
    state.counters["x_time"] = f.system_time ? 1 : 0;
}

void BM_StampError_SdlMsAtPoll(benchmark::State& state) {
    report(state, false);
}
void BM_StampError_Arrival(benchmark::State& state) {
    report(state, true);
}
// The same frames drawn but not shown: the X server copies no pictures, so what is left of the
// error is the program's own share.
void BM_StampError_SdlMsAtPollNotPresented(benchmark::State& state) {
    report(state, false, false);
}
void BM_StampError_ArrivalNotPresented(benchmark::State& state) {
    report(state, true, false);
}
BENCHMARK(BM_StampError_SdlMsAtPoll)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StampError_Arrival)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StampError_SdlMsAtPollNotPresented)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_StampError_ArrivalNotPresented)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
