// Main-thread time of the store's and the save file's reads and writes, on the real disk with the
// game's key cost: sealing and writing on the calling thread (as every write did before) against the
// cached key and the writer thread (the main thread only takes a snapshot and posts it).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "game/data/save_file.h"
#include "game/services/game_data.h"
#include "game/services/local_store.h"
#include "platform/io/config_file.h"
#include "platform/io/encrypted_file.h"
#include "platform/io/file_access.h"
#include "platform/scene/scene_tree.h"

namespace qv {
namespace {

const std::string PASS = LocalStore::build_passphrase();

struct TempDir {
    TempDir()
        : path(std::filesystem::temp_directory_path() / ("qv_store_bench_" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    [[nodiscard]] std::string file(const char* name) const { return (path / name).string(); }
    std::filesystem::path path;
};

std::string store_text(int n) {
    ConfigFile c;
    c.set_value("legal", "privacy_consented", "yes");
    c.set_value("guardian", "age_state", n % 2 ? "adult" : "minor");
    c.set_value("guide", "key_table_seen", true);
    return c.encode_to_text();
}

LocalStore::Options store_at(std::string path) {
    LocalStore::Options o;
    o.path = std::move(path);
    return o;
}

void wait_for(LocalStore& s, SceneTree& tree) {
    while (s.writing()) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        tree.step(0.0);
    }
}

// Before: every write derived the key (argon2id, 64 MiB), sealed and replaced the file in place.
void BM_StoreWrite_Before(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.file("config.cfg");
    int n = 0;
    for (auto _ : state) {
        const auto sealed = EncryptedFile::seal(store_text(++n), PASS);
        benchmark::DoNotOptimize(FileAccess::replace(path, *sealed).ok());
    }
}
BENCHMARK(BM_StoreWrite_Before)->Unit(benchmark::kMillisecond)->Iterations(12);

// After: the frame that runs the deferred flush only snapshots and posts; the worker seals with the
// cached key and writes.
void BM_StoreWrite_After(benchmark::State& state) {
    TempDir dir;
    SceneTree tree;
    LocalStore& s = *tree.add_service_of(std::make_unique<LocalStore>(store_at(dir.file("config.cfg"))));
    tree.step(0.0);
    (void)s.get_value("legal", "privacy_consented");
    int n = 0;
    for (auto _ : state) {
        s.set_value("guardian", "age_state", ++n % 2 ? "adult" : "minor");
        tree.step(0.26);  // the deferred flush fires here
        state.PauseTiming();
        wait_for(s, tree);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreWrite_After)->Unit(benchmark::kMillisecond)->Iterations(12);

// Before: the first read derived the key on the main thread.
void BM_StoreRead_Before(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.file("config.cfg");
    (void)FileAccess::replace(path, *EncryptedFile::seal(store_text(1), PASS));
    for (auto _ : state) {
        const auto r = EncryptedFile::read(path, PASS);
        ConfigFile c;
        benchmark::DoNotOptimize(c.parse(r.text).ok);
    }
}
BENCHMARK(BM_StoreRead_Before)->Unit(benchmark::kMillisecond)->Iterations(12);

// After: starting the service (and its first frame) reads the file, starts the worker and looks whether the
// key is ready; the load follows in a later frame without waiting.
void BM_StoreStart_After(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.file("config.cfg");
    (void)FileAccess::replace(path, *EncryptedFile::seal(store_text(1), PASS));
    for (auto _ : state) {
        state.PauseTiming();
        auto tree = std::make_unique<SceneTree>();
        state.ResumeTiming();
        tree->add_service_of(std::make_unique<LocalStore>(store_at(path)));  // the service starts here
        tree->step(0.0);
        state.PauseTiming();
        tree.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreStart_After)->Unit(benchmark::kMillisecond)->Iterations(12);

// After, worst case: the value is asked for right after the service starts, so the main thread waits
// for what is left of the derivation.
void BM_StoreRead_After_AtOnce(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.file("config.cfg");
    (void)FileAccess::replace(path, *EncryptedFile::seal(store_text(1), PASS));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<LocalStore>(store_at(path));
        state.ResumeTiming();
        benchmark::DoNotOptimize(s->get_value("legal", "privacy_consented"));
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreRead_After_AtOnce)->Unit(benchmark::kMillisecond)->Iterations(12);

// After, as in the game: the consent step asks once the other services and the first frames have run
// (150 ms here), by when the key is ready.
void BM_StoreRead_After_AtConsent(benchmark::State& state) {
    TempDir dir;
    const std::string path = dir.file("config.cfg");
    (void)FileAccess::replace(path, *EncryptedFile::seal(store_text(1), PASS));
    for (auto _ : state) {
        state.PauseTiming();
        auto s = std::make_unique<LocalStore>(store_at(path));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        state.ResumeTiming();
        benchmark::DoNotOptimize(s->get_value("legal", "privacy_consented"));
        state.PauseTiming();
        s.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StoreRead_After_AtConsent)->Unit(benchmark::kMillisecond)->Iterations(12);

ConfigFile save_config(int n) {
    ConfigFile c;
    for (int i = 0; i < 60; ++i) c.set_value("settings", "key" + std::to_string(i), i * n);
    for (int i = 0; i < 75; ++i) {
        VariantDict record;
        record.set("score", 900000 + i);
        record.set("acc", 98.5);
        record.set("date", "2026-12-31");
        c.set_value("best", "song" + std::to_string(i) + "|HD", record);
    }
    return c;
}

// The save file: written in place (two syncs) against posted to the writer thread.
void BM_SaveWrite_Before(benchmark::State& state) {
    TempDir dir;
    SaveFile save(dir.file("quorvale.cfg"));
    int n = 0;
    for (auto _ : state) benchmark::DoNotOptimize(save.write(save_config(++n)));
}
BENCHMARK(BM_SaveWrite_Before)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SaveWrite_After(benchmark::State& state) {
    TempDir dir;
    SaveFile save(dir.file("quorvale.cfg"));
    int n = 0;
    for (auto _ : state) {
        save.write_later(save_config(++n), nullptr);
        state.PauseTiming();
        save.drain();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SaveWrite_After)->Unit(benchmark::kMillisecond)->Iterations(30);

// The end of a play with a new record (75 records stored): the save written at once on the main thread
// (as before) against the snapshot posted to the writer thread.
void save_best_main_thread(benchmark::State& state, bool on_worker) {
    TempDir dir;
    SceneTree tree;
    GameDataOptions o;
    o.resource_root = QV_TEST_RESOURCE_DIR;
    o.save_path = dir.file("quorvale.cfg");
    o.env = [](std::string_view) { return std::string(); };
    o.today = [] { return std::string("2026-12-31"); };
    o.write_on_worker = on_worker;
    GameData* gd = tree.add_service_of(std::make_unique<GameData>(std::move(o)));
    tree.step(0.0);
    auto settle = [&] {
        while (gd->records().save_file().writing()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            tree.step(0.0);
        }
    };
    PlayResult r;
    r.acc = 97.5;
    r.rank = "A";
    r.score = 900000;
    for (int i = 0; i < gd->catalogue().song_count(); ++i)
        for (const char* diff : {"EZ", "HD", "IN"}) gd->records().save_best(diff, r, i);
    settle();
    for (auto _ : state) {
        ++r.score;
        benchmark::DoNotOptimize(gd->records().save_best("HD", r, 0));
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
}

void BM_SaveBest_Before(benchmark::State& state) {
    save_best_main_thread(state, false);
}
BENCHMARK(BM_SaveBest_Before)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SaveBest_After(benchmark::State& state) {
    save_best_main_thread(state, true);
}
BENCHMARK(BM_SaveBest_After)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
