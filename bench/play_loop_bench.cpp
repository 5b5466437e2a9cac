// The play loop's costs: one judge step, one per-frame view pass and a whole simulated play, on the
// densest generated chart and on a synthetic chart of 2,000 notes. Heap allocations made inside the
// timed region are counted (global operator new), so a step or a frame that allocates shows up as a
// non-zero "allocs" counter.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "game/data/chart_sanitiser.h"
#include "game/data/melody_curve.h"
#include "game/play/note_view.h"
#include "game/play/play_field.h"
#include "game/play/play_loop.h"
#include "game/play/play_simulator.h"
#include "game/services/audio_director.h"
#include "platform/audio/audio_server.h"
#include "platform/audio/audio_stream_player.h"
#include "platform/audio/audio_stream_wav.h"
#include "platform/core/log.h"
#include "platform/core/rng.h"
#include "platform/io/file_access.h"
#include "platform/io/resource_loader.h"
#include "platform/io/resources.h"
#include "platform/scene/scene_tree.h"

// The replaced operators pair malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<bool> g_counting{false};
std::atomic<long long> g_allocs{0};

}  // namespace

void* operator new(std::size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    std::abort();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace qv;

struct Chart {
    std::string label;
    SongChart song;
    std::string diff;
    MelodyCurve melody;
};

// The difficulty with the most notes among the generated charts.
const Chart& densest() {
    static const Chart c = [] {
        LogCapture quiet;
        Chart best;
        size_t most = 0;
        const std::string root = std::string(QV_TEST_RESOURCE_DIR) + "/assets/chart/";
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(root, ec)) {
            if (entry.path().extension() != ".json") continue;
            auto text = FileAccess::read_text(entry.path().string());
            auto song = text ? ChartSanitiser::read(*text, entry.path().string()) : std::nullopt;
            if (!song) continue;
            for (const auto& [key, d] : song->difficulties)
                if (d.notes.size() > most) {
                    most = d.notes.size();
                    const std::string id = entry.path().stem().string();
                    best.label = id + " " + key + " (" + std::to_string(most) + " notes)";
                    best.song = *song;
                    best.diff = key;
                    const std::string mpath = root + "_melody/" + id + ".json";
                    auto mtext = FileAccess::read_text(mpath);
                    best.melody = mtext ? MelodyCurve::from_json(*mtext, mpath) : MelodyCurve{};
                }
        }
        return best;
    }();
    return c;
}

// 2,000 notes over 100 s in every type, three lines.
const Chart& synthetic() {
    static const Chart c = [] {
        Chart s;
        s.label = "synthetic (2000 notes)";
        s.song.bpm = 150.0;
        s.song.duration = 100.0;
        DifficultyChart d;
        d.lines = 3;
        Rng rng(7);
        static const char* TYPES[] = {"tap", "tap", "tap", "hold", "drag", "flick", "pulse", "trace"};
        for (int i = 0; i < 2000; ++i) {
            ChartNote n;
            n.kind = note_kind_from_text(TYPES[rng.randi() % 8]).value_or(NoteKind::Tap);
            n.t = 1.0 + i * 0.05;
            n.lane = (static_cast<int>(rng.randi() % 9) - 4) * 0.2;
            if (n.is_hold() || n.is_trace()) n.dur = 0.4 + rng.randf() * 0.8;
            if (n.is_trace()) n.path = {{-200.0, 0.0}, {0.0, -40.0}, {200.0, 0.0}};
            d.notes.push_back(n);
        }
        LineEvent calm, split;
        split.t = 30.0;
        split.split = 2;
        d.events = {calm, split};
        s.song.difficulties.emplace_back("HD", d);
        s.diff = "HD";
        return s;
    }();
    return c;
}

const Chart& chart_for(int which) {
    return which == 0 ? densest() : synthetic();
}

// A view that does what a cheap drawn view does per frame: keep a position and a state.
struct BenchView : Object, NoteView {
    std::weak_ptr<Object::Life> life_token() const override { return Object::life_token(); }
    void reset_view() override { state = 0, alpha = 0.0; }
    void configure(const ChartNote& n, double time, double dist) override {
        x = n.lane * 480.0, rest_y = n.line_y, t = n.t, approach = time, fall = dist, state = 0;
    }
    void set_size_scale(double) override {}
    void set_line_half(double) override {}
    bool expired() const override { return state == 2 && alpha <= 0.02; }
    void update_visual(double now, double, double delta) override {
        if (state == 2) {
            alpha = std::max(0.0, alpha - 5.2 * delta);
            return;
        }
        const double remain = t - now;
        y = rest_y - fall * std::clamp(remain / approach, 0.0, 1.0);
        alpha = std::clamp((approach - remain) / 0.32, 0.0, 1.0);
    }
    void set_active() override { state = 1; }
    void set_progress(double p) override { progress = p; }
    void finish_hit(int) override { state = 2, alpha = 1.0; }
    void finish_miss() override { state = 2, alpha = 0.9; }
    FieldPoint local_position() const override { return {x, y}; }
    FieldPoint rest_local() const override { return {x, rest_y}; }
    FieldPoint head_global() const override { return {x, y}; }
    FieldPoint trace_local_point(double p) const override { return {x + 100.0 * p, rest_y}; }
    double x = 0, y = 0, rest_y = 0, t = 0, approach = 1, fall = 0, alpha = 0, progress = 0;
    int state = 0;
};

struct BenchHost : NoteViewHost {
    NoteView* create_view() override {
        views.push_back(std::make_unique<BenchView>());
        return views.back().get();
    }
    void place_view(NoteView&, int) override {}
    void free_view(NoteView&) override {}
    std::vector<std::unique_ptr<BenchView>> views;
};

std::unique_ptr<PlayField> prepare(const Chart& c, NoteViewHost* host) {
    auto field = std::make_unique<PlayField>(PlayConfig{}, host);
    field->begin(c.song, c.diff);
    field->resize(1920.0, 1080.0);
    field->build_slots();
    if (host) field->warm_note_pool();
    field->load_chart(&c.melody);
    return field;
}

// One judge step in automatic play, averaged over whole plays (the play restarts when it ends).
void BM_JudgeStep(benchmark::State& state) {
    const Chart& c = chart_for(static_cast<int>(state.range(0)));
    if (c.song.difficulties.empty()) {
        state.SkipWithError("no chart");
        return;
    }
    std::unique_ptr<PlayField> field;
    std::unique_ptr<PlayLoop> loop;
    auto restart = [&] {
        field = prepare(c, nullptr);
        loop = std::make_unique<PlayLoop>(*field);
        loop->set_autoplay(true);
        loop->start();
    };
    restart();
    g_allocs = 0;
    long long steps = 0;
    for (auto _ : state) {
        if (loop->clock().now() > loop->duration()) {
            state.PauseTiming();
            restart();
            state.ResumeTiming();
        }
        g_counting = true;
        loop->judge_step();
        loop->clear_events();
        g_counting = false;
        ++steps;
    }
    state.SetLabel(c.label);
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(g_allocs.load()) / std::max(1LL, steps));
}
BENCHMARK(BM_JudgeStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Every judge step of a whole play timed one by one: the 99.9th percentile and the slowest (in
// microseconds; the slowest includes whatever the machine's scheduler did at that moment).
void BM_WorstJudgeStep(benchmark::State& state) {
    const Chart& c = chart_for(static_cast<int>(state.range(0)));
    if (c.song.difficulties.empty()) {
        state.SkipWithError("no chart");
        return;
    }
    std::vector<double> times;
    times.reserve(200000);
    double worst_at = 0.0;  // where in the play the slowest step fell (0 = start, 1 = end)
    double worst = -1.0;
    for (auto _ : state) {
        auto field = prepare(c, nullptr);
        PlayLoop loop(*field);
        loop.set_autoplay(true);
        loop.start();
        while (loop.clock().now() <= loop.duration()) {
            const auto t0 = std::chrono::steady_clock::now();
            loop.judge_step();
            loop.clear_events();
            const double us =
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
            if (us > worst) {
                worst = us;
                worst_at = loop.clock().now() / std::max(1e-9, loop.duration());
            }
            times.push_back(us);
        }
    }
    std::sort(times.begin(), times.end());
    state.SetLabel(c.label);
    state.counters["p999_us"] = times[times.size() * 999 / 1000];
    state.counters["p9999_us"] = times[times.size() * 9999 / 10000];
    state.counters["max_us"] = times.back();
    state.counters["max_at"] = worst_at;
}
BENCHMARK(BM_WorstJudgeStep)->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond);

// One per-frame pass at the busiest moment (half-way), with views: clocks, energy, line slots, the
// note views of the look-ahead, the key rail and the tilt focus.
void BM_FramePass(benchmark::State& state) {
    const Chart& c = chart_for(static_cast<int>(state.range(0)));
    if (c.song.difficulties.empty()) {
        state.SkipWithError("no chart");
        return;
    }
    BenchHost host;
    auto field = prepare(c, &host);
    PlayLoop loop(*field);
    loop.set_autoplay(true);
    loop.start();
    while (loop.clock().now() < loop.duration() * 0.5) {
        loop.judge_step();
        loop.judge_step();
        loop.frame(1.0 / 60.0);
        loop.clear_events();
    }
    g_allocs = 0;
    long long frames = 0;
    for (auto _ : state) {
        g_counting = true;
        loop.frame(1.0 / 60.0);
        g_counting = false;
        ++frames;
    }
    state.SetLabel(c.label + ", " + std::to_string(host.views.size()) + " views");
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(g_allocs.load()) / std::max(1LL, frames));
}
BENCHMARK(BM_FramePass)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A whole automatic play in the simulator at 60 frames per second, with views.
void BM_WholePlay(benchmark::State& state) {
    const Chart& c = chart_for(static_cast<int>(state.range(0)));
    if (c.song.difficulties.empty()) {
        state.SkipWithError("no chart");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        BenchHost host;
        auto field = prepare(c, &host);
        state.ResumeTiming();
        PlaySimulator::Options o;
        o.autoplay = true;
        PlaySimulator sim(*field, o);
        sim.run_to_end();
        benchmark::DoNotOptimize(sim.loop().result().score);
    }
    state.SetLabel(c.label);
}
BENCHMARK(BM_WholePlay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Starting a hit sound the way the audio director does: a pooled player with a short sound that has
// finished since its last play. The mixer and the main-thread poll run outside the timed region.
void BM_HitSoundStart(benchmark::State& state) {
    AudioServer server(AudioServer::Options{.open_device = false});
    auto wav = std::make_shared<AudioStreamWav>();
    wav->set_format(AudioStreamWav::FORMAT_FLOAT);
    wav->set_mix_rate(48000);
    wav->set_data(std::vector<uint8_t>(400 * 4, 0));
    AudioStreamPlayer player;
    player.set_stream(wav);
    player.set_max_polyphony(4);
    std::vector<float> out(1024 * 2);
    g_allocs = 0;
    long long plays = 0;
    for (auto _ : state) {
        g_counting = true;
        player.play();
        g_counting = false;
        ++plays;
        state.PauseTiming();
        server.mix(out.data(), 512);
        server.poll();
        state.ResumeTiming();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(g_allocs.load()) / std::max(1LL, plays));
}
BENCHMARK(BM_HitSoundStart)->Unit(benchmark::kMicrosecond);

// A hit sound the way a play starts one: AudioDirector::play_hit over the shipped sound files, cycling
// through the grades and the note kinds. Each start is timed alone; the mixer and the main-thread poll
// run between starts (about one device buffer), outside the timing. Reports the median and the 99th
// percentile of one start in microseconds, and the heap allocations per start.
void BM_PlayHitShipped(benchmark::State& state) {
    Resources::set_root(QV_TEST_RESOURCE_DIR);
    if (!Resources::exists(AudioDirector::GRADE_SFX[0])) {
        state.SkipWithError("no generated sound files");
        return;
    }
    AudioServer server(AudioServer::Options{.open_device = false});
    ResourceLoader loader{1};
    SceneTree tree;
    AudioDirector::Options o;
    o.loader = &loader;
    o.seed = 1;
    AudioDirector* audio = tree.add_service_of(std::make_unique<AudioDirector>(o));
    tree.step(0.0);
    std::vector<float> out(2 * 512);
    constexpr std::array<NoteKind, 6> KINDS = {NoteKind::Tap,  NoteKind::Drag,  NoteKind::Flick,
                                               NoteKind::Hold, NoteKind::Pulse, NoteKind::Trace};
    std::vector<double> samples;
    samples.reserve(1 << 20);
    g_allocs = 0;
    long long plays = 0;
    for (auto _ : state) {
        const int i = static_cast<int>(plays);
        const NoteKind kind = KINDS[static_cast<size_t>(i % 6)];
        g_counting = true;
        const auto t0 = std::chrono::steady_clock::now();
        audio->play_hit(i % 3, kind, -0.8 + 0.2 * (i % 9), 0.37 * i);
        const auto t1 = std::chrono::steady_clock::now();
        g_counting = false;
        if (samples.size() < samples.capacity())
            samples.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++plays;
        state.PauseTiming();
        server.mix(out.data(), 512);
        server.poll();
        state.ResumeTiming();
    }
    if (!samples.empty()) {
        std::sort(samples.begin(), samples.end());
        state.counters["median_us"] = samples[samples.size() / 2];
        state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(g_allocs.load()) / std::max(1LL, plays));
}
BENCHMARK(BM_PlayHitShipped)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
