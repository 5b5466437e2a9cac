// Theora playback of a 1920-wide clip: the splash must keep up at 1.9x speed (57 pictures/s from a
// 30 fps clip, on a 60 Hz display). Decoding alone, then decoding + plane upload + the Y'CbCr shader
// drawing it full-screen through the GL backend on an offscreen window.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/ticks.h"

#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/video/ogg_theora_decoder.h"
#include "platform/video/video_rect.h"
#include "platform/video/video_stream_player.h"
#include "platform/video/video_stream_theora.h"
#include "support/media_encode.h"

namespace qv {
namespace {

constexpr double DISPLAY_DT = 1.0 / 60.0;
constexpr float SPEED = 1.9f;
constexpr double NEEDED_PICTURES = 30.0 * SPEED;

const std::shared_ptr<VideoStreamTheora>& clip_1080() {
    static const auto clip = VideoStreamTheora::load_from_memory(test::encode_theora(1920, 1080, 30, 60));
    return clip;
}

void BM_Theora1080At1_9x(benchmark::State& state) {
    const auto& clip = clip_1080();
    if (!clip) {
        state.SkipWithError("encoding failed");
        return;
    }
    VideoStreamPlayer player;
    player.set_stream(clip);
    player.set_speed_scale(SPEED);
    int64_t frames = 0;
    for (auto _ : state) {
        player.play();
        const uint64_t first = player.frame_serial();
        while (player.is_playing()) player.advance(DISPLAY_DT);
        frames += static_cast<int64_t>(player.frame_serial() - first);
    }
    state.counters["decoded_fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["needed_fps"] = NEEDED_PICTURES;
}
// Decoding runs on the player's worker: rates against the wall clock.
BENCHMARK(BM_Theora1080At1_9x)->Unit(benchmark::kMillisecond)->UseRealTime();

// Decoding on the main thread, as playback did before the worker: every picture decoded in turn.
void BM_Theora1080At1_9xOnMainThread(benchmark::State& state) {
    const auto& clip = clip_1080();
    if (!clip) {
        state.SkipWithError("encoding failed");
        return;
    }
    OggTheoraDecoder decoder;
    if (!decoder.open(clip->bytes(), false)) {
        state.SkipWithError("no stream");
        return;
    }
    int64_t frames = 0;
    for (auto _ : state) {
        decoder.rewind();
        double t = 0.0;
        int64_t shown = -1;
        for (;;) {
            const auto index = static_cast<int64_t>(t * decoder.fps());
            if (index >= decoder.frame_count()) break;
            if (index != shown && decoder.decode_to(index)) ++frames;
            shown = index;
            t += DISPLAY_DT * SPEED;
        }
    }
    state.counters["decoded_fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["needed_fps"] = NEEDED_PICTURES;
}
BENCHMARK(BM_Theora1080At1_9xOnMainThread)->Unit(benchmark::kMillisecond)->UseRealTime();

// Playback paced like a 60 Hz display: the main thread's share per display frame is the time spent
// in advance() (asking for the picture, waiting if the worker is late, taking it over). The rest of
// each frame is left to the worker, as the game's own work would leave it.
void BM_Theora1080At1_9xPaced(benchmark::State& state) {
    const auto& clip = clip_1080();
    if (!clip) {
        state.SkipWithError("encoding failed");
        return;
    }
    VideoStreamPlayer player;
    player.set_stream(clip);
    player.set_speed_scale(SPEED);
    std::vector<double> share_ms;
    int64_t late = 0;
    for (auto _ : state) {
        player.play();
        auto next = std::chrono::steady_clock::now();
        while (player.is_playing()) {
            next += std::chrono::microseconds(static_cast<int64_t>(DISPLAY_DT * 1e6));
            std::this_thread::sleep_until(next);
            const int64_t t0 = ticks_usec();
            player.advance(DISPLAY_DT);
            share_ms.push_back(static_cast<double>(ticks_usec() - t0) / 1000.0);
            if (player.is_playing()) {
                const auto wanted = static_cast<int64_t>(player.get_stream_position() * 30.0);
                if (player.get_frame().index != std::min<int64_t>(wanted, 59)) ++late;
            }
        }
    }
    std::sort(share_ms.begin(), share_ms.end());
    double sum = 0.0;
    for (double v : share_ms) sum += v;
    state.counters["main_ms_mean"] = share_ms.empty() ? 0.0 : sum / static_cast<double>(share_ms.size());
    state.counters["main_ms_p99"] = share_ms.empty() ? 0.0 : share_ms[share_ms.size() * 99 / 100];
    state.counters["late_pictures"] = static_cast<double>(late);
    state.counters["frames"] = static_cast<double>(share_ms.size());
}
BENCHMARK(BM_Theora1080At1_9xPaced)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// The splash's picture: the clip's player and a VideoRect filling a w x h offscreen GL target.
struct GlVideoScene {
    std::unique_ptr<Window> window;
    std::unique_ptr<GlBackend> backend;
    SceneTree tree;
    CanvasRenderer renderer;
    VideoStreamPlayer* player = nullptr;
    VideoRect* rect = nullptr;

    // Empty string when ready, else why not.
    const char* open(int w, int h) {
        if (!clip_1080()) return "encoding failed";
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        WindowSettings ws;
        ws.width = w;
        ws.height = h;
        ws.visible = false;
        ws.vsync = false;
        window = Window::create(ws);
        if (!window) return "no window";
        backend = std::make_unique<GlBackend>();
        if (!backend->is_valid()) return "no GL 3.3 context";
        backend->set_present_to_window(false);
        renderer.attach(tree, *backend, w, h);
        player = tree.root()->make_child<VideoStreamPlayer>();
        player->set_stream(clip_1080());
        player->set_speed_scale(SPEED);
        rect = tree.root()->make_child<VideoRect>();
        rect->set_size({static_cast<float>(w), static_cast<float>(h)});
        rect->set_player(player);
        if (!rect->material()) return "the video shader did not load";
        return "";
    }
    void frame() {
        tree.step(DISPLAY_DT);
        backend->finish();
    }
};

// One iteration plays the whole clip: a display frame per step, each new picture uploaded once and
// every frame drawn (and finished on the GPU) at the target size given by the arguments.
void BM_Theora1080DecodeUploadDrawAt1_9x(benchmark::State& state) {
    GlVideoScene scene;
    if (const char* err = scene.open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        *err) {
        state.SkipWithError(err);
        return;
    }
    int64_t displayed = 0;
    const int64_t uploads_before = scene.rect->upload_count();
    const int64_t wait_before = scene.player->decode_wait_usec();
    for (auto _ : state) {
        scene.player->play();
        while (scene.player->is_playing()) {
            scene.frame();
            ++displayed;
        }
    }
    const auto pictures = static_cast<double>(scene.rect->upload_count() - uploads_before);
    state.counters["pictures_fps"] = benchmark::Counter(pictures, benchmark::Counter::kIsRate);
    state.counters["needed_pictures_fps"] = NEEDED_PICTURES;
    state.counters["display_fps"] =
        benchmark::Counter(static_cast<double>(displayed), benchmark::Counter::kIsRate);
    state.counters["needed_display_fps"] = 1.0 / DISPLAY_DT;
    // Of each display frame, the time the main thread waited for a picture the worker had not done.
    state.counters["decode_wait_ms"] = static_cast<double>(scene.player->decode_wait_usec() - wait_before) /
                                       1000.0 / static_cast<double>(std::max<int64_t>(1, displayed));
    state.counters["display_frame_time"] = benchmark::Counter(
        static_cast<double>(displayed), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Theora1080DecodeUploadDrawAt1_9x)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();  // llvmpipe draws on threads of its own: rates against the wall clock

// The drawing alone: the player paused on one picture, so each iteration is one display frame with
// no decoding and no upload.
void BM_VideoRectDrawOnly(benchmark::State& state) {
    GlVideoScene scene;
    if (const char* err = scene.open(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
        *err) {
        state.SkipWithError(err);
        return;
    }
    scene.player->play();
    scene.player->set_paused(true);
    for (auto _ : state) scene.frame();
}
BENCHMARK(BM_VideoRectDrawOnly)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
