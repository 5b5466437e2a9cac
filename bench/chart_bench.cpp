// Loading and sanitising the catalogue's 25 charts: the generated ones from the build's resource folder
// when they are there, else 25 synthetic charts of a full song's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/best_record.h"
#include "game/data/chart_sanitiser.h"
#include "game/data/save_file.h"
#include "game/data/song_order.h"
#include "game/services/game_data.h"
#include "platform/core/log.h"
#include "platform/core/rng.h"
#include "platform/io/config_file.h"
#include "platform/io/file_access.h"
#include "platform/io/json.h"

namespace {

// Times the way from chart text to game data in pieces: parsing alone, sanitising alone, both
// together through two readers, and a whole GameData start. Two further cases use very large
// inputs, a chart with a huge object and a save with many records. chart_root() settles once per
// process which folder of charts is used, so the catalogue cases all work on the same set. Input
// is prepared before the timed loops, except that GameData is handed only the folder and builds
// its state in every pass. Cases that run the sanitiser or GameData hold a log capture and clear
// it on each pass.
std::string synthetic_chart(uint64_t seed) {
    qv::Rng rng(seed);
    // Listing tap three times among eight entries gives it three draws in eight, and each other
    // type one.
    const char* types[] = {"tap", "tap", "tap", "drag", "flick", "hold", "pulse", "trace"};
    qv::VariantDict diffs;
    const std::pair<const char*, int> sizes[] = {{"EZ", 400}, {"HD", 900}, {"IN", 1600}};
    for (const auto& [key, count] : sizes) {
        qv::VariantArray notes;
        for (int i = 0; i < count; ++i) {
            qv::VariantDict n;
            const char* type = types[rng.randi_range(0, 7)];
            n.set("type", type);
            // Notes are 0.12 s apart, so the longest list, 1,600 notes, ends at 192.88 s, inside
            // the 200 s duration set below.
            n.set("t", 1.0 + i * 0.12);
            // Draws of 0 to 8 become nine lanes from -0.8 to 0.8 in steps of 0.2.
            n.set("lane", (rng.randi_range(0, 8) - 4) * 0.2);
            // The string_view makes this a comparison of text; two plain char pointers would be
            // compared by address.
            if (std::string_view(type) == "hold" || std::string_view(type) == "trace") n.set("dur", 0.5);
            if (std::string_view(type) == "pulse") n.set("dir", rng.randi_range(0, 1) ? 1 : -1);
            if (std::string_view(type) == "trace") {
                qv::VariantArray path;
                for (int p = 0; p < 32; ++p)
                    path.emplace_back(qv::VariantArray{qv::Variant(p * 10.0), qv::Variant(p * -3.5)});
                n.set("path", path);
            }
            notes.emplace_back(std::move(n));
        }
        qv::VariantArray events;
        // Events start every 4 s, from 0 to 156 s, and last 1.5 s, so no two overlap.
        for (int e = 0; e < 40; ++e) {
            qv::VariantDict ev;
            ev.set("t", e * 4.0);
            ev.set("x", rng.randf_range(-300.0, 300.0));
            ev.set("rot", rng.randf_range(-20.0, 20.0));
            ev.set("dur", 1.5);
            events.emplace_back(std::move(ev));
        }
        qv::VariantDict d;
        d.set("level", 5.0);
        d.set("notes", notes);
        d.set("events", events);
        diffs.set(key, d);
    }
    qv::VariantDict top;
    top.set("title", "Synthetic");
    top.set("bpm", 128);
    top.set("duration", 200.0);
    top.set("difficulties", diffs);
    return qv::to_json(top);
}

// The folder holding the 25 charts, generated or synthetic.
const std::string& chart_root() {
    // A function-local static runs this lambda on the first call only, so later callers neither
    // check nor write the files again.
    static std::string root = [] {
        const std::string built = std::string(QV_TEST_RESOURCE_DIR);
        // One missing chart is enough to turn down the built folder, so a run never mixes
        // generated and synthetic charts.
        bool all = true;
        for (std::string_view id : qv::SONG_ORDER)
            all = all && qv::FileAccess::exists(built + "/assets/chart/" + std::string(id) + ".json");
        if (all) return built;
        const std::string tmp = (std::filesystem::temp_directory_path() / "qv_chart_bench").string();
        qv::FileAccess::make_dirs(tmp + "/assets/chart");
        // Each song's seed follows from its place in SONG_ORDER, starting at 1, so the songs
        // differ from one another but keep their seeds from run to run.
        uint64_t seed = 1;
        for (std::string_view id : qv::SONG_ORDER)
            qv::FileAccess::write(tmp + "/assets/chart/" + std::string(id) + ".json",
                                  synthetic_chart(seed++));
        return tmp;
    }();
    return root;
}

// Today's reader (a generic value tree, then the sanitiser over it) against the typed reader, side by
// side on the same texts (file reading left out): argument 0 the tree, 1 the typed reader.
std::vector<std::string> chart_texts() {
    // A file that cannot be read is left out, so the list can be shorter than SONG_ORDER; the
    // "charts" counter shows how many were really used.
    std::vector<std::string> texts;
    for (std::string_view id : qv::SONG_ORDER)
        if (auto t = qv::FileAccess::read_text(chart_root() + "/assets/chart/" + std::string(id) + ".json"))
            texts.push_back(*t);
    return texts;
}

void BM_ReadAndSanitiseAllCharts(benchmark::State& state) {
    const std::vector<std::string> texts = chart_texts();
    const bool typed = state.range(0) == 1;
    state.SetLabel(std::string(typed ? "typed reader" : "value tree") + ", " +
                   (chart_root() == QV_TEST_RESOURCE_DIR ? "generated charts" : "synthetic charts"));
    qv::LogCapture quiet;
    size_t notes = 0, bytes = 0;
    for (auto _ : state) {
        // Zeroed on each pass, so after the loop both hold the totals of a single pass, however
        // many iterations ran.
        notes = bytes = 0;
        for (const std::string& text : texts) {
            bytes += text.size();
            auto chart = typed ? qv::ChartSanitiser::read(text, "bench")
                               : qv::ChartSanitiser::read_tree(text, "bench");
            // A reader may return nothing for a text; such a chart adds no notes, though its bytes
            // are still counted.
            if (chart)
                for (const auto& d : chart->difficulties) notes += d.second.notes.size();
            benchmark::DoNotOptimize(chart);
        }
        quiet.clear();
    }
    state.counters["charts"] = static_cast<double>(texts.size());
    state.counters["notes"] = static_cast<double>(notes);
    state.counters["MB"] = static_cast<double>(bytes) / 1e6;
    // The byte total covers one pass, so it is multiplied by the iterations to give the
    // throughput.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ReadAndSanitiseAllCharts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A 1.7 MB chart whose top level holds one object of 100,000 keys (it once froze start-up for 43 s).
void BM_HundredThousandKeyChart(benchmark::State& state) {
    // A minimal chart with one note stands beside the huge object, whose entries run "key0": 0,
    // "key1": 1 and so on; only the first goes without a leading comma.
    std::string text = R"({"difficulties": {"EZ": {"notes": [{"t": 1}]}}, "meta": {)";
    for (int i = 0; i < 100000; ++i)
        text += (i ? ",\"key" : "\"key") + std::to_string(i) + "\": " + std::to_string(i);
    text += "}}";
    const bool typed = state.range(0) == 1;
    state.SetLabel(typed ? "typed reader" : "value tree");
    qv::LogCapture quiet;
    for (auto _ : state) {
        auto chart =
            typed ? qv::ChartSanitiser::read(text, "bench") : qv::ChartSanitiser::read_tree(text, "bench");
        benchmark::DoNotOptimize(chart);
        quiet.clear();
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_HundredThousandKeyChart)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A save file of 50,000 best records, parsed and decoded (it once took 10 s).
void BM_FiftyThousandRecordSave(benchmark::State& state) {
    qv::ConfigFile out;
    for (int i = 0; i < 50000; ++i) {
        qv::PlayResult r;
        r.score = 1000 + i;
        r.acc = 97.5;
        r.rank = "S";
        qv::BestRecord b;
        // Assigns just the PlayResult part of the record; the date belongs to BestRecord and is
        // set separately.
        static_cast<qv::PlayResult&>(b) = r;
        b.date = "2026-12-31";
        // The index in the key keeps all 50,000 entries distinct, from song_0|EZ to song_49999|EZ;
        // repeated keys would not make 50,000 records.
        out.set_value("best", "song_" + std::to_string(i) + "|EZ", b.to_variant());
    }
    const std::string text = out.encode_to_text();
    for (auto _ : state) {
        // A fresh object for each pass, so parsing always starts from an empty file and never over
        // the entries of the last pass.
        qv::ConfigFile in;
        benchmark::DoNotOptimize(in.parse(text));
        benchmark::DoNotOptimize(qv::SaveFile::decode(in));
    }
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_FiftyThousandRecordSave)->Unit(benchmark::kMillisecond);

void BM_GameDataStart(benchmark::State& state) {
    const std::string& root = chart_root();
    qv::LogCapture quiet;
    for (auto _ : state) {
        qv::GameDataOptions o;
        o.resource_root = root;
        // This bench never creates that folder, so the measured start is one without saved
        // records.
        o.save_path = root + "/no_such_dir/quorvale.cfg";
        // Building and destroying GameData falls inside the timed loop, so no pass inherits what
        // an earlier one loaded.
        qv::GameData data(o);
        data.start();
        benchmark::DoNotOptimize(data.catalogue().song_count());
        quiet.clear();
    }
}
BENCHMARK(BM_GameDataStart)->Unit(benchmark::kMillisecond);

// Covers the first half of the value-tree reader's work: text to generic values, with nothing
// sanitised. The files are read before timing starts.
void BM_ParseOnly(benchmark::State& state) {
    const std::string& root = chart_root();
    std::vector<std::string> texts;
    for (std::string_view id : qv::SONG_ORDER)
        if (auto t = qv::FileAccess::read_text(root + "/assets/chart/" + std::string(id) + ".json"))
            texts.push_back(*t);
    for (auto _ : state)
        for (const std::string& t : texts) benchmark::DoNotOptimize(qv::parse_json(t));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

// The other half: the trees are parsed once up front and every pass sanitises the same ones. Read
// with BM_ParseOnly, it shows how the value-tree reader's time is divided.
void BM_SanitiseOnly(benchmark::State& state) {
    const std::string& root = chart_root();
    std::vector<qv::Variant> parsed;
    for (std::string_view id : qv::SONG_ORDER)
        if (auto t = qv::FileAccess::read_text(root + "/assets/chart/" + std::string(id) + ".json"))
            parsed.push_back(*qv::parse_json(*t));
    qv::LogCapture quiet;
    for (auto _ : state) {
        for (const qv::Variant& v : parsed)
            benchmark::DoNotOptimize(qv::ChartSanitiser::sanitise(v, "bench"));
        quiet.clear();
    }
}
BENCHMARK(BM_SanitiseOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
