// Resident memory of the real game as a player runs it: the shipped `quorvale` on its own Xvfb at
// 1920x1080 (the game opens its usual window), with consent, age and first-run setup stored so
// nothing waits for a click. VmRSS is read from /proc every 0.25 s. Two cases, one process each:
//   IdleMenu   a plain start (the splash included); the figure is the median over the last 5 s of
//              a 25 s run, when the menu sits still
//   PlaySolar  `--autoplay` of solar_tempest IN; the figure is the peak from spawn to the results
// The game measured is the one beside this program, or the path given as the first argument, so
// one build can measure another's:  bench_resident [path/to/quorvale] [--benchmark_repetitions=5]
// QV_RESIDENT_TRACE=<prefix> writes each run's samples (seconds, MB) to <prefix>_idle.txt / _play.txt.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game_launch.h"
#include "median.h"
#include "robot/x_session.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string g_game;  // the game measured

constexpr double SAMPLE_S = 0.25;
constexpr double IDLE_RUN_S = 25.0;
constexpr double IDLE_TAIL_S = 5.0;
// The song is 144 s; a few more for the lead-in, the end and the results coming up.
constexpr double PLAY_RUN_S = 156.0;

std::string make_home() {
    return bench::make_user_home(
        fs::temp_directory_path() / ("qv_resident_bench_" + std::to_string(getpid())), true);
}

double rss_mb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0.0;
}

struct Trace {
    std::vector<double> mb;  // one sample every SAMPLE_S; empty when the game did not start
    bool died = false;       // the game ended before the run's time
};

Trace run_game(const std::string& display, const std::string& home, bool play, double seconds) {
    // The machine may have no sound card; the dummy driver mixes as the real one would.
    std::vector<std::string> set{"XDG_DATA_HOME=" + home, "DISPLAY=" + display, "SDL_AUDIODRIVER=dummy"};
    if (play) {
        set.push_back("QV_SONG_ID=solar_tempest");
        set.push_back("QV_DIFFICULTY=IN");
    }
    Trace t;
    const pid_t pid =
        bench::spawn_quiet(g_game, play ? std::vector<std::string>{"--autoplay"} : std::vector<std::string>{},
                           bench::game_environment(set));
    if (pid < 0) return t;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 1; i <= static_cast<int>(seconds / SAMPLE_S); ++i) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(i * SAMPLE_S));
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            t.died = true;
            return t;
        }
        t.mb.push_back(rss_mb(pid));
    }
    kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    return t;
}

void measure(benchmark::State& state, bool play) {
    robot::XServer x(1920, 1080);
    if (!x.ok()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const std::string home = make_home();
    double figure = 0.0, peak = 0.0;
    for (auto _ : state) {
        const Trace t = run_game(x.display(), home, play, play ? PLAY_RUN_S : IDLE_RUN_S);
        if (t.mb.empty() || t.died) {
            state.SkipWithError("the game did not start or ended early");
            break;
        }
        peak = *std::max_element(t.mb.begin(), t.mb.end());
        const auto tail = static_cast<std::ptrdiff_t>(IDLE_TAIL_S / SAMPLE_S);
        figure = play ? peak : bench::median_of(std::vector<double>(t.mb.end() - tail, t.mb.end()));
        state.SetIterationTime(static_cast<double>(t.mb.size()) * SAMPLE_S);
        if (const char* trace = std::getenv("QV_RESIDENT_TRACE"); trace && trace[0]) {
            std::ofstream out(std::string(trace) + (play ? "_play.txt" : "_idle.txt"));
            for (size_t i = 0; i < t.mb.size(); ++i)
                out << static_cast<double>(i + 1) * SAMPLE_S << ' ' << t.mb[i] << '\n';
        }
    }
    fs::remove_all(home);
    state.counters[play ? "peak_mb" : "idle_mb"] = figure;
    state.counters["run_peak_mb"] = peak;
}

void BM_IdleMenu(benchmark::State& state) {
    measure(state, false);
}
void BM_PlaySolar(benchmark::State& state) {
    measure(state, true);
}
BENCHMARK(BM_IdleMenu)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);
BENCHMARK(BM_PlaySolar)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
}  // namespace qv

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    qv::g_game =
        argc > 1 ? argv[1] : (qv::fs::path(QV_TEST_RESOURCE_DIR).parent_path() / "quorvale").string();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
