// The play model's set-up and per-frame costs: preparing the densest generated chart (the preparation
// runs inside one build frame), and one evaluation of the three line slots.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "game/data/chart_sanitiser.h"
#include "game/data/melody_curve.h"
#include "game/data/song_order.h"
#include "game/play/line_slots.h"
#include "game/play/play_chart.h"
#include "game/play/play_layout.h"
#include "game/services/game_data.h"
#include "platform/core/log.h"
#include "platform/core/rng.h"
#include "platform/io/file_access.h"

namespace {

// Holds copies of everything the benchmarks need from the chosen chart, so nothing points back
// into a parsed file that has gone out of scope.
struct Densest {
    std::string label;
    qv::DifficultyChart diff;
    qv::MelodyCurve melody;
    // Stays at 150 for the synthetic chart; a chart read from disk overwrites it.
    double bpm = 150.0;
};

// The difficulty with the most notes among the generated charts, or a synthetic one of 1,600 notes.
const Densest& densest() {
    // A function-local static is built once, on the first call. Callers fetch it before their
    // timed loops, so reading and parsing never count, and the reference and the addresses taken
    // from it stay valid through every benchmark.
    static const Densest d = [] {
        qv::LogCapture quiet;
        Densest best;
        const std::string root = std::string(QV_TEST_RESOURCE_DIR) + "/assets/chart/";
        for (std::string_view id : qv::SONG_ORDER) {
            const std::string path = root + std::string(id) + ".json";
            auto text = qv::FileAccess::read_text(path);
            // A missing or rejected chart is passed over. If that happens to all of them,
            // best.diff.notes is still empty after the loop and the synthetic chart is built
            // instead.
            if (!text) continue;
            auto chart = qv::ChartSanitiser::read(*text, path);
            if (!chart) continue;
            for (const auto& [key, diff] : chart->difficulties)
                if (diff.notes.size() > best.diff.notes.size()) {
                    // The comparison is strict, so on a tie the earlier entry in SONG_ORDER stays,
                    // and a difficulty without notes can't replace the empty start value.
                    best.label = std::string(id) + " " + key;
                    best.diff = diff;
                    best.bpm = chart->bpm;
                    const std::string mpath = root + "_melody/" + std::string(id) + ".json";
                    auto mtext = qv::FileAccess::read_text(mpath);
                    // Assigned even when the melody file is missing; otherwise the curve of the
                    // previous best song would stay paired with this chart.
                    best.melody = mtext ? qv::MelodyCurve::from_json(*mtext, mpath) : qv::MelodyCurve{};
                }
        }
        if (!best.diff.notes.empty()) return best;
        best.label = "synthetic";
        // The fixed seed keeps the synthetic chart the same from run to run, so timings can be
        // compared.
        qv::Rng rng(3);
        const qv::NoteKind kinds[] = {qv::NoteKind::Tap,   qv::NoteKind::Tap,  qv::NoteKind::Drag,
                                      qv::NoteKind::Flick, qv::NoteKind::Hold, qv::NoteKind::Pulse,
                                      qv::NoteKind::Trace};
        for (int i = 0; i < 1600; ++i) {
            qv::ChartNote n;
            // Tap fills two of the seven entries, which gives it twice the weight of any other
            // kind.
            n.kind = kinds[rng.randi_range(0, 6)];
            // Notes run from 1.0 s to 1.0 + 1599 * 0.12 = 192.88 s.
            n.t = 1.0 + i * 0.12;
            // Lanes fall on steps of 0.2 from -0.8 to 0.8; a draw of 6 gives (6 - 4) / 5 = 0.4.
            n.lane = (rng.randi_range(0, 8) - 4) / 5.0;
            // At 0.12 s spacing, 0.6 s spans five note gaps, so long notes overlap the ones after
            // them.
            if (n.is_hold() || n.is_trace()) n.dur = 0.6;
            best.diff.notes.push_back(n);
        }
        for (int e = 0; e < 60; ++e) {
            qv::LineEvent ev;
            // Events start every 3 s, the last at 177 s, and each lasts 1 s, so one ends before
            // the next begins.
            ev.t = e * 3.0;
            ev.x = rng.randf_range(-300, 300);
            ev.split = e % 3;
            ev.dur = 1.0;
            best.diff.events.push_back(ev);
        }
        best.diff.lines = 3;
        return best;
    }();
    return d;
}

void BM_PrepareDensestChart(benchmark::State& state) {
    const Densest& d = densest();
    qv::PlayLayout layout;
    layout.compute(1920, 1080);
    layout.apply_note_speed("IN", 1.1);
    qv::PlayChart play;
    for (auto _ : state) {
        // The same PlayChart is loaded again on each pass, so all passes but the first measure a
        // reload over existing contents.
        play.load(&d.diff, &d.melody, d.diff.lines, layout.clear_time());
        benchmark::DoNotOptimize(play.notes().data());
    }
    state.SetLabel(d.label);
    state.counters["notes"] = static_cast<double>(d.diff.notes.size());
    state.counters["events"] = static_cast<double>(d.diff.events.size());
}
BENCHMARK(BM_PrepareDensestChart)->Unit(benchmark::kMillisecond);

// One frame's state_at over the three slots, at a clock that moves 1/60 s per frame.
void BM_StateAtThreeLines(benchmark::State& state) {
    const Densest& d = densest();
    qv::LineSlots slots;
    slots.build(560.0);
    slots.configure_motions(d.diff.events, d.bpm, 1.0);
    std::array<qv::LineState, 3> out{};
    double t = 0.0;
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) slots.motion(i).state_at(t, out[static_cast<size_t>(i)]);
        benchmark::DoNotOptimize(out);
        t += 1.0 / 60.0;
        // Wraps after about 12,000 frames, so a long run keeps sampling the charted stretch
        // instead of the empty time after the last event.
        if (t > 200.0) t = 0.0;
    }
    state.SetLabel(d.label);
}
BENCHMARK(BM_StateAtThreeLines)->Unit(benchmark::kNanosecond);

// The whole per-frame line update (states, poses, opacity, palette, accent), without views.
void BM_LineSlotsUpdate(benchmark::State& state) {
    const Densest& d = densest();
    qv::LineSlots slots;
    slots.build(560.0);
    slots.configure_motions(d.diff.events, d.bpm, 1.0);
    double t = 0.0;
    for (auto _ : state) {
        slots.update(t, 1.0 / 60.0, 0.6);
        benchmark::DoNotOptimize(slots.root());
        t += 1.0 / 60.0;
        if (t > 200.0) t = 0.0;
    }
}
BENCHMARK(BM_LineSlotsUpdate)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
