// Start-up of the real game, offscreen: the timing build (`quorvale_uitest --uitest`) is started as a
// process and ends itself at the first interactive menu frame. Two cases:
//   FirstMenuFrame   an empty user folder; ends at the first frame with the menu current (the consent
//                    overlay lies above it)
//   AllStored        consent, age and first-run setup stored; ends when the start-up chain is idle
// Wall time per run, from spawn to exit (so it includes loading the program and tearing it down).
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "returning_player.h"

extern char** environ;

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string exe_path() {
    return (fs::path(QV_TEST_RESOURCE_DIR).parent_path() / "quorvale_uitest").string();
}

std::string make_home(const char* name, bool stored) {
    const fs::path home = fs::temp_directory_path() / ("qv_startup_bench_" + std::to_string(getpid())) / name;
    fs::remove_all(home);
    fs::create_directories(home / "quorvale");
    if (stored) seed_returning_player(home);
    return home.string();
}

double run_once(const std::string& home, bool until_menu) {
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string v(*e);
        if (v.rfind("XDG_DATA_HOME=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
            v.rfind("SDL_AUDIODRIVER=", 0) == 0 || v.rfind("QV_", 0) == 0)
            continue;
        env_text.push_back(v);
    }
    env_text.push_back("XDG_DATA_HOME=" + home);
    env_text.push_back("SDL_VIDEODRIVER=offscreen");
    env_text.push_back("SDL_AUDIODRIVER=dummy");
    if (until_menu) env_text.push_back("QV_UITEST_UNTIL=menu");
    std::vector<char*> envp;
    for (std::string& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string exe = exe_path();
    std::string flag = "--uitest";
    char* argv[] = {exe.data(), flag.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) return -1.0;
    int status = 0;
    waitpid(pid, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    posix_spawn_file_actions_destroy(&actions);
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
