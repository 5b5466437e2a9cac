// Per-frame costs of the audio and texture services: a judged hit through the voice pools, and a
// texture poll walking loads that are still under way.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/services/audio_director.h"
#include "game/services/tex_stream.h"
#include "platform/audio/audio_server.h"
#include "platform/io/file_access.h"
#include "platform/io/resource_loader.h"
#include "platform/io/resources.h"
#include "platform/render/texture.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

// A folder under the system's temporary folder, removed at the end of the benchmark.
struct TempRoot {
    // The process id in the name keeps runs in separate processes apart. The resource root is set
    // through a static call, so two of these alive at once would displace each other's root.
    TempRoot()
        : path(std::filesystem::temp_directory_path() / ("qv_services_bench_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
        Resources::set_root(path.string());
    }
    // The benchmarks declare their TempRoot first, so this runs last, once the loader and any tree
    // that used the folder are gone.
    ~TempRoot() {
        Resources::set_root("");
        std::filesystem::remove_all(path);
    }
    void put(const std::string& name, std::string_view bytes) const {
        // A name may hold folders: "assets/t0.gate" needs "assets" to exist before the write.
        std::filesystem::create_directories((path / name).parent_path());
        (void)FileAccess::write((path / name).string(), bytes);
    }
    std::filesystem::path path;
};

// A short 16-bit mono RIFF WAV.
std::string wav_bytes(int frames, int rate) {
    // Both helpers append the value's bytes in host order. WAV fields are little-endian, so the
    // header comes out right only on a little-endian machine.
    auto u32 = [](std::string& s, uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::string& s, uint16_t v) { s.append(reinterpret_cast<const char*>(&v), 2); };
    std::string s = "RIFF";
    // The RIFF size leaves out the first 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for
    // the data header make 36. For 4800 frames the data is 9600 bytes and this field 9636.
    u32(s, 36 + frames * 2);
    s += "WAVEfmt ";
    u32(s, 16);
    u16(s, 1);
    u16(s, 1);
    u32(s, rate);
    u32(s, rate * 2);
    u16(s, 2);
    u16(s, 16);
    s += "data";
    u32(s, frames * 2);
    // A sawtooth with a period of 64 samples, from 0 to 63 * 256 = 16128, which fits a signed
    // 16-bit sample.
    for (int i = 0; i < frames; ++i) u16(s, static_cast<uint16_t>((i % 64) * 256));
    return s;
}

void BM_PlayHitAndMix(benchmark::State& state) {
    TempRoot root;
    root.put(std::string(AudioDirector::FALLBACK_HIT_SFX), wav_bytes(4800, 48000));
    AudioServer server{AudioServer::Options{.open_device = false}};
    ResourceLoader loader{1};
    SceneTree tree;
    AudioDirector::Options o;
    o.loader = &loader;
    o.seed = 1;
    AudioDirector* audio = tree.add_service_of(std::make_unique<AudioDirector>(o));
    tree.step(0.0);
    std::vector<float> out(2 * 256);
    // Varies the hits in a repeatable way: at i = 4 they are (1, Tap, 0.0, 1.48) and (2, Drag,
    // 0.2, 1.48).
    int i = 0;
    for (auto _ : state) {
        // About what a dense chart asks of one frame: two hits, then a device buffer.
        audio->play_hit(i % 3, qv::NoteKind::Tap, -0.8 + 0.2 * (i % 9), 0.37 * i);
        audio->play_hit((i + 1) % 3, qv::NoteKind::Drag, 0.2, 0.37 * i);
        server.mix(out.data(), 256);
        server.poll();
        benchmark::DoNotOptimize(out.data());
        ++i;
    }
}
BENCHMARK(BM_PlayHitAndMix);

struct Waiting : Resource {};

void BM_TexStreamPollWhileLoading(benchmark::State& state) {
    TempRoot root;
    // The decoder holds a reference to this flag, so it is declared before the loader and outlives
    // it.
    std::atomic<bool> open{false};
    ResourceLoader loader{1};
    ResourceLoader::Decoder gate;
    gate.decode = [&open](std::span<const uint8_t>, const std::string&,
                          std::string&) -> std::shared_ptr<Resource> {
        while (!open.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return std::make_shared<Waiting>();
    };
    loader.register_decoder(".gate", gate);
    // TexStream is used through static calls and the library may run this function several times,
    // so each run resets it at both ends and unsets the loader before that local is destroyed.
    TexStream::reset();
    TexStream::set_loader(&loader);
    const int n = static_cast<int>(state.range(0));
    for (int k = 0; k < n; ++k) {
        const std::string name = "assets/t" + std::to_string(k) + ".gate";
        root.put(name, "x");
        TexStream::request(name);
    }
    for (auto _ : state) benchmark::DoNotOptimize(TexStream::poll());
    // Taken while the gate is still shut; once it opens, loads can finish and the count would no
    // longer describe the timed loop.
    state.counters["pending"] = TexStream::pending_count();
    open = true;
    // Gives the released decoders time to return, but gives up after 5000 sleeps of at least 1 ms
    // each instead of hanging.
    for (int k = 0; k < 5000 && loader.in_progress() > 0; ++k)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    TexStream::reset();
    TexStream::set_loader(nullptr);
}
BENCHMARK(BM_TexStreamPollWhileLoading)->Arg(8)->Arg(64);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
