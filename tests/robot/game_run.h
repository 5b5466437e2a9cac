#pragma once
// One run of the game under the robot's X server: fresh user folders (kept across runs of the same
// GameRun home, so a restart finds what the first run stored), the dummy audio driver, the observer's
// report file, and the process's output and exit code.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace qv::robot {

struct GameOptions {
    std::string executable;  // the game binary
    std::string display;     // ":N"
    std::filesystem::path home;
    std::vector<std::string> args;
    std::map<std::string, std::string> env;  // on top of the robot's own
};

class GameRun {
  public:
    explicit GameRun(GameOptions options);
    ~GameRun();  // kills the game if it still runs
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    [[nodiscard]] bool started() const { return _pid > 0; }
    [[nodiscard]] bool running();
    // Waits for the exit; the exit code, or -1 on a signal or time-out (the game is then killed).
    int wait(double seconds);

    [[nodiscard]] std::filesystem::path report_path() const { return _opt.home / "report.txt"; }
    [[nodiscard]] std::filesystem::path notes_path() const { return _opt.home / "report.txt.notes"; }
    [[nodiscard]] std::string output() const;       // stdout and stderr so far
    [[nodiscard]] std::string result_line() const;  // the last "RESULT score=" line, or empty
    // Files the game keeps in its user folders, by name ("quorvale.cfg", "boot.log"); empty if none.
    [[nodiscard]] std::filesystem::path user_file(const std::string& name) const;
    [[nodiscard]] std::string read_user_file(const std::string& name) const;

  private:
    GameOptions _opt;
    pid_t _pid = -1;
    int _status = -1;
    bool _reaped = false;
};

}  // namespace qv::robot
