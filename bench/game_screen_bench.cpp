// One whole play frame of the play screen on the densest chart ("IN" with the most notes per second),
// automatic play mid-song: the fixed ticks' judge steps, the frame work, the HUD and the renderer's draw-list
// recording with the null backend (no GPU). The parts are also timed alone to give each one's share.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "game/field/field_context.h"
#include "game/field/judgment_line.h"
#include "game/screens/game_screen_probe.h"
#include "game/screens/play/game_screen.h"
#include "game/screens/play/play_hud.h"
#include "game/screens/shell/field_wiring.h"
#include "game/services/app_services.h"
#include "game/services/game_data.h"
#include "game/services/locale.h"
#include "game/services/tex_stream.h"
#include "game/ui_kit/ui_kit.h"
#include "gl_frame_probe.h"
#include "platform/audio/audio_server.h"
#include "platform/io/resources.h"
#include "platform/os/window.h"
#include "platform/render/canvas_renderer.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/null/null_backend.h"
#include "platform/scene/scene_tree.h"
#include "platform/ui/gui.h"

namespace qv {
namespace {

struct Play {
    std::unique_ptr<AudioServer> audio;
    std::unique_ptr<SceneTree> tree;
    AppServices::Started services;
    Control* host = nullptr;
    GameScreen* screen = nullptr;

    explicit Play(bool playing = true) {
        setenv("XDG_DATA_HOME", "/tmp/qv_bench_game_screen", 1);
        Resources::set_root(QV_TEST_RESOURCE_DIR);
        AudioServer::Options ao;
        ao.open_device = false;
        audio = std::make_unique<AudioServer>(ao);
        tree = std::make_unique<SceneTree>();
        tree->set_physics_ticks_per_second(120);
        Gui* gui = Gui::install(*tree);
        gui->set_viewport_size({1920, 1080});
        GameDataOptions o;
        o.resource_root = QV_TEST_RESOURCE_DIR;
        o.save_path = "/tmp/qv_bench_game_screen/quorvale.cfg";
        o.env = [](std::string_view) { return std::string(); };
        services = AppServices::install(*tree, o);
        UiKit::install(*tree, services.data());
        services.game_data->start();
        GameData& gd = *services.game_data;
        // The densest chart: the most notes per second of song.
        int densest = 0;
        double best = -1.0;
        for (int i = 0; i < gd.catalogue().song_count(); ++i) {
            gd.catalogue().select_song(i, false);
            const SongChart& song = gd.catalogue().chart();
            const DifficultyChart* in = song.difficulty("IN");
            if (!in) continue;
            const double rate = static_cast<double>(in->notes.size()) / std::max(song.duration, 1.0);
            if (rate > best) best = rate, densest = i;
        }
        gd.catalogue().select_song(densest, false);
        gd.catalogue().select_difficulty("IN");
        static bool told = false;
        if (!std::exchange(told, true))
            std::fprintf(stderr, "chart: %s IN, %zu notes, %.2f notes/s\n",
                         gd.catalogue().song_id(densest).c_str(),
                         gd.catalogue().chart().difficulty("IN")
                             ? gd.catalogue().chart().difficulty("IN")->notes.size()
                             : size_t{0},
                         best);
        auto h = std::make_unique<Control>("Host");
        h->set_anchors_and_offsets_preset(LayoutPreset::FullRect);
        host = tree->root()->add(std::move(h));
        if (playing) restart();
    }
    void restart() {
        if (screen) host->remove_child(screen);
        GameScreen::Options o;
        o.autoplay = true;
        o.capture_shot = true;
        o.music = false;
        o.data = services.data();
        screen = host->add(std::make_unique<GameScreen>(o));
        for (int i = 0; i < 12; ++i) tree->step(1.0 / 60.0);
        while (screen->song_time() < 20.0) {
            tree->step(1.0 / 60.0);
            drain_audio();
        }
    }
    // Outside the timed part: the mixing that the audio thread does in the game, so the frame's
    // sounds are played out and their commands drained.
    void drain_audio() {
        static float out[2 * 800];
        audio->mix(out, 800);
        audio->poll();
    }
    void keep_mid_song(bool sounds = true) {
        if (sounds) drain_audio();
        if (screen->song_time() > GameScreenProbe::duration(*screen) - 5.0) restart();
    }
};

void BM_PlayFrame(benchmark::State& state) {
    Play p;
    CanvasRenderer renderer;
    NullBackend backend;
    for (auto _ : state) {
        p.tree->step(1.0 / 60.0);
        renderer.render(p.tree->root(), 1920, 1080, backend);
        state.PauseTiming();
        p.keep_mid_song();
        state.ResumeTiming();
    }
    state.counters["draw_calls"] = renderer.stats().draw_calls;
    state.counters["notes"] = static_cast<double>(p.screen->field().notes().size());
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

// The same frame drawn on the GL backend (an off-screen window on whatever driver the machine has):
// the main thread's CPU per frame for the step and the draw, the GPU's work waited for apart.
void BM_PlayFrame_GL(benchmark::State& state) {
    bench::GlFrameProbe gl;
    if (!gl.open(state, 1920, 1080)) return;
    GlBackend& backend = *gl.backend;
    Play p;
    CanvasRenderer renderer;
    double cpu = 0.0, peak_rss = 0.0;
    int64_t frames = 0;
    std::vector<double> per_frame;
    per_frame.reserve(1 << 14);
    for (auto _ : state) {
        const double c0 = bench::thread_cpu_ms();
        p.tree->step(1.0 / 60.0);
        renderer.render(p.tree->root(), 1920, 1080, backend);
        const double spent = bench::thread_cpu_ms() - c0;
        cpu += spent;
        per_frame.push_back(spent);
        ++frames;
        state.PauseTiming();
        backend.finish();
        p.keep_mid_song();
        peak_rss = std::max(peak_rss, bench::resident_mb());
        state.ResumeTiming();
    }
    state.counters["main_cpu_ms"] = cpu / std::max<int64_t>(frames, 1);
    state.counters["main_cpu_p50_ms"] = bench::median_of(std::move(per_frame));
    state.counters["draw_calls"] = backend.last_draw_calls();
    state.counters["resident_mb"] = peak_rss;
    state.counters["buffer_reallocations"] = static_cast<double>(backend.buffer_reallocations());
    state.counters["picture_allocations"] = static_cast<double>(backend.picture_allocations());
}
BENCHMARK(BM_PlayFrame_GL)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// A play's build as the first play of a run meets it, on the GL backend: the start-up had the texture
// streamer decode the lines and halos, and the launch the note pictures during the cover's fade. Timed
// on the main thread's CPU clock from the screen's making to its first play frame, every frame of the
// build drawn; the main thread's picture decodes are counted during the build and in the first
// seconds of play (an upload that has to decode a picture again counts too).
void BM_PlayBuild_GL(benchmark::State& state) {
    bench::GlFrameProbe gl;
    if (!gl.open(state, 1920, 1080)) return;
    GlBackend& backend = *gl.backend;
    Play p(false);
    CanvasRenderer renderer;
    const auto settle = [] {
        while (TexStream::pending_count() > 0) {
            (void)TexStream::poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    double cpu = 0.0, build_decodes = 0.0, play_decodes = 0.0, frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        settle();
        TexStream::reset();
        TexStream::request_all(JudgmentLine::LINE_TEX);
        TexStream::request_all(JudgmentLine::HALO_TEX);
        settle();
        int decodes = 0;
        FieldContext::Env env = FieldWiring::field_env(p.services.data());
        env.load_image = [&decodes, load = env.load_image](std::string_view path) {
            ++decodes;
            return load(path);
        };
        FieldContext field(std::move(env));
        FieldWiring::request_prebake(field, NoteStyle::Standard);
        // The cover's fade: frames of the menu's cost, here only the streamer's collecting.
        for (int f = 0; f < 20; ++f) {
            (void)TexStream::poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(16));
        }
        state.ResumeTiming();
        const double c0 = bench::thread_cpu_ms();
        GameScreen::Options o;
        o.autoplay = true;
        o.music = false;
        o.data = p.services.data();
        o.field = &field;
        GameScreen* screen = p.host->add(std::make_unique<GameScreen>(o));
        int built_in = 0;
        while (screen->is_building() && built_in < 600) {
            (void)TexStream::poll();
            p.tree->step(1.0 / 60.0);
            renderer.render(p.tree->root(), 1920, 1080, backend);
            ++built_in;
        }
        cpu += bench::thread_cpu_ms() - c0;
        state.PauseTiming();
        build_decodes += decodes;
        frames += built_in;
        decodes = 0;
        for (int f = 0; f < 300; ++f) {
            p.tree->step(1.0 / 60.0);
            renderer.render(p.tree->root(), 1920, 1080, backend);
            p.drain_audio();
        }
        backend.finish();
        play_decodes += decodes;
        p.host->remove_child(screen);
        state.ResumeTiming();
    }
    const double n = static_cast<double>(std::max<int64_t>(state.iterations(), 1));
    state.counters["build_cpu_ms"] = cpu / n;
    state.counters["build_frames"] = frames / n;
    state.counters["build_decodes"] = build_decodes / n;
    state.counters["play_decodes_5s"] = play_decodes / n;
    state.counters["resident_mb"] = bench::resident_mb();
}
BENCHMARK(BM_PlayBuild_GL)->Unit(benchmark::kMillisecond)->Iterations(3);

// The per-frame hover check of a play with the pointer resting over the window: a hit test of the
// whole play screen's controls, timed alone on the main thread's clock, the frame stepped apart.
void BM_PlayHoverRefresh(benchmark::State& state) {
    Play p;
    Gui* gui = Gui::of(p.tree.get());
    InputEvent motion;
    motion.kind = InputKind::MouseMotion;
    motion.position = {960, 540};
    gui->input(motion);
    double cpu = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        p.tree->step(1.0 / 60.0);
        p.keep_mid_song();
        state.ResumeTiming();
        const double c0 = bench::thread_cpu_ms();
        gui->refresh_hover();
        cpu += bench::thread_cpu_ms() - c0;
    }
    state.counters["cpu_us"] = cpu * 1000.0 / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_PlayHoverRefresh)->Unit(benchmark::kMicrosecond);

void BM_TreeStepOnly(benchmark::State& state) {
    Play p;
    for (auto _ : state) {
        p.tree->step(1.0 / 60.0);
        state.PauseTiming();
        p.keep_mid_song();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TreeStepOnly)->Unit(benchmark::kMicrosecond);

void BM_JudgeTicksOfAFrame(benchmark::State& state) {
    Play p;
    for (auto _ : state) {
        p.screen->loop()->tick(1.0 / 60.0);
        state.PauseTiming();
        p.keep_mid_song(false);  // ticks alone make no sound
        state.ResumeTiming();
    }
}
// One play from 20 s holds about 6,000 frames of ticks: no restart (and its mixing) inside the run.
BENCHMARK(BM_JudgeTicksOfAFrame)->Unit(benchmark::kMicrosecond)->Iterations(5000)->Repetitions(3);

void BM_HudUpdate(benchmark::State& state) {
    Play p;
    PlayHud* hud = GameScreenProbe::hud(*p.screen);
    PlayHud::Feed feed;
    feed.total = 500;
    double pop = 1.0, flash = 0.0, now = 20.0;
    int combo = 0;
    for (auto _ : state) {
        now += 1.0 / 60.0;
        feed.earned += 0.5;
        feed.resolved += 0.5;
        feed.combo = ++combo;
        hud->update_hud(now, 1.0 / 60.0, feed, pop, flash);
        hud->update_intro(now, 1.0 / 60.0);
    }
}
BENCHMARK(BM_HudUpdate)->Unit(benchmark::kMicrosecond);

void BM_DrawListRecording(benchmark::State& state) {
    Play p;
    CanvasRenderer renderer;
    NullBackend backend;
    for (auto _ : state) {
        state.PauseTiming();
        p.tree->step(1.0 / 60.0);
        p.keep_mid_song();
        state.ResumeTiming();
        renderer.render(p.tree->root(), 1920, 1080, backend);
    }
}
BENCHMARK(BM_DrawListRecording)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
