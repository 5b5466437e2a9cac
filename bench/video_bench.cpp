// Theora playback of a 1920-wide clip: the splash must keep up at 1.9x speed (57 pictures/s from a
// 30 fps clip, on a 60 Hz display). Decoding alone, then decoding + plane upload + the Y'CbCr shader
// drawing it full-screen through the GL backend on an offscreen window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/scene/scene_tree.h"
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
BENCHMARK(BM_Theora1080At1_9x)->Unit(benchmark::kMillisecond);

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
