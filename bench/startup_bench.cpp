// Start-up of the real game, offscreen: the timing build (`quorvale_uitest --uitest`) is started as a
// process and ends itself at the first interactive menu frame. Two cases:
//   FirstMenuFrame   an empty user folder; ends at the first frame with the menu current (the consent
//                    overlay lies above it)
//   AllStored        consent, age and first-run setup stored; ends when the start-up chain is idle
// Wall time per run, from spawn to exit (so it includes loading the program and tearing it down).
#include <benchmark/benchmark.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "game_launch.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string exe_path() {
    return (fs::path(QV_TEST_RESOURCE_DIR).parent_path() / "quorvale_uitest").string();
}

std::string make_home(const char* name, bool stored) {
    return bench::make_user_home(
        fs::temp_directory_path() / ("qv_startup_bench_" + std::to_string(getpid())) / name, stored);
}

double run_once(const std::string& home, bool until_menu) {
    std::vector<std::string> set{"XDG_DATA_HOME=" + home, "SDL_VIDEODRIVER=offscreen",
                                 "SDL_AUDIODRIVER=dummy"};
    if (until_menu) set.push_back("QV_UITEST_UNTIL=menu");
    const std::vector<std::string> env = bench::game_environment(set);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = bench::spawn_quiet(exe_path(), {"--uitest"}, env);
    if (pid < 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1.0;
    return std::chrono::duration<double>(end - start).count();
}

void startup(benchmark::State& state, bool stored, bool until_menu) {
    const std::string home = make_home(stored ? "stored" : "fresh", stored);
    for (auto _ : state) {
        // A fresh run starts from an empty folder every time.
        if (!stored) fs::remove_all(fs::path(home) / "quorvale");
        const double s = run_once(home, until_menu);
        if (s < 0) {
            state.SkipWithError("the timing build did not start or did not end cleanly");
            return;
        }
        state.SetIterationTime(s);
    }
}

void BM_FirstMenuFrame(benchmark::State& state) {
    startup(state, false, true);
}
void BM_AllStored(benchmark::State& state) {
    startup(state, true, false);
}
BENCHMARK(BM_FirstMenuFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(BM_AllStored)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
