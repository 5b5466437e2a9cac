/*
 * Runs the game as a child process whose folders, report and output all lie under one home, and
 * follows it by its pid. The constructor prepares the home and forks; running, wait and the
 * destructor share _status and _reaped, so that the child is collected once and its exit status is
 * kept. The text getters read the files on disk, during the run or after it.
 */
#include "game_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace qv::robot {

namespace {
std::string slurp(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
}  // namespace

GameRun::GameRun(GameOptions options) : _opt(std::move(options)) {
    std::error_code ec;
    for (const char* d : {"data", "config", "cache"}) std::filesystem::create_directories(_opt.home / d, ec);
    // A report left by an earlier run in this home would otherwise pass for the new game's state
    // until its first write.
    std::filesystem::remove(report_path(), ec);
    std::filesystem::remove(notes_path(), ec);
    const std::string out = (_opt.home / "output.txt").string();
    _pid = fork();
    // The parent leaves here, also when fork failed: _pid is then -1 and started() is false.
    if (_pid != 0) return;
    // The child: its own process group, so nothing the robot does reaches the test's.
    setpgid(0, 0);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        close(fd);
    }
    unsetenv("SDL_VIDEODRIVER");  // the test runner's offscreen default: this run has a display
    setenv("DISPLAY", _opt.display.c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("HOME", _opt.home.c_str(), 1);
    setenv("XDG_DATA_HOME", (_opt.home / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (_opt.home / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (_opt.home / "cache").c_str(), 1);
    setenv("QV_ROBOT_REPORT", report_path().c_str(), 1);
    // Set last, so an entry in env replaces a value set above.
    for (const auto& [k, v] : _opt.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(_opt.executable.c_str()));
    for (std::string& a : _opt.args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // This comes before execv, so a relative executable path would be looked up from home.
    chdir(_opt.home.c_str());
    execv(_opt.executable.c_str(), argv.data());
    // Reached only when execv failed; wait() then returns 127. _exit skips the exit handlers and
    // buffered output copied from the test process.
    _exit(127);
}

GameRun::~GameRun() {
    // Once the child is reaped the system may give its pid to another process, so it must not be
    // signalled any more.
    if (_pid > 0 && !_reaped) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &_status, 0);
    }
}

bool GameRun::running() {
    if (_pid <= 0 || _reaped) return false;
    if (waitpid(_pid, &_status, WNOHANG) == _pid) _reaped = true;
    return !_reaped;
}

int GameRun::wait(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Asking again tells a time-out from an exit during the last sleep.
    if (running()) {
        kill(_pid, SIGKILL);
        waitpid(_pid, &_status, 0);
        _reaped = true;
        return -1;
    }
    return WIFEXITED(_status) ? WEXITSTATUS(_status) : -1;
}

std::string GameRun::output() const {
    return slurp(_opt.home / "output.txt");
}

std::string GameRun::result_line() const {
    std::istringstream in(output());
    std::string line, last;
    while (std::getline(in, line)) {
        const size_t at = line.find("RESULT score=");
        // The output file is opened for appending, so it can hold several runs; the last match
        // wins.
        if (at != std::string::npos) last = line.substr(at);
    }
    return last;
}

std::filesystem::path GameRun::user_file(const std::string& name) const {
    std::error_code ec;
    // The data folder goes first, so its file wins over one of the same name in config.
    for (const char* d : {"data", "config"})
        for (auto it = std::filesystem::recursive_directory_iterator(_opt.home / d, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name) return it->path();
    return {};
}

std::string GameRun::read_user_file(const std::string& name) const {
    const std::filesystem::path p = user_file(name);
    return p.empty() ? std::string() : slurp(p);
}

}  // namespace qv::robot
