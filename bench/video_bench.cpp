// Theora decoding of a 1920-wide clip: the splash must keep up at 1.9x speed (57 frames/s at 30 fps).
#include <benchmark/benchmark.h>

#include "platform/video/video_stream_player.h"
#include "platform/video/video_stream_theora.h"
#include "support/media_encode.h"

namespace qv {
namespace {

void BM_Theora1080At1_9x(benchmark::State& state) {
    static const auto clip = VideoStreamTheora::load_from_memory(test::encode_theora(1920, 1080, 30, 60));
    if (!clip) {
        state.SkipWithError("encoding failed");
        return;
    }
    VideoStreamPlayer player;
    player.set_stream(clip);
    player.set_speed_scale(1.9f);
    int64_t frames = 0;
    for (auto _ : state) {
        player.play();
        const uint64_t first = player.frame_serial();
        while (player.is_playing()) player.advance(1.0 / 60.0);  // one display frame at 60 Hz
        frames += static_cast<int64_t>(player.frame_serial() - first);
    }
    state.counters["decoded_fps"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["needed_fps"] = 57.0;
}
BENCHMARK(BM_Theora1080At1_9x)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
