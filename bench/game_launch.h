#pragma once
// What the benchmarks that run the real game as a process share: a user folder to start it in, the
// environment it gets, and its start with its output thrown away.
#include <spawn.h>
#include <sys/types.h>
#include <unistd.h>

#include <fcntl.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "returning_player.h"

extern char** environ;

namespace qv::bench {

// An empty user folder at `home` (its "quorvale" folder made), a returning player's when asked.
inline std::string make_user_home(const std::filesystem::path& home, bool returning) {
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home / "quorvale");
    if (returning) seed_returning_player(home);
    return home.string();
}

// This process's environment for the game, with `set` ("NAME=value") taking the place of what it
// had under those names; the game's own switches and the SDL drivers are never inherited.
inline std::vector<std::string> game_environment(const std::vector<std::string>& set) {
    const auto is_set_here = [&](std::string_view v) {
        for (const std::string& s : set) {
            const size_t eq = s.find('=');
            if (v.substr(0, eq + 1) == std::string_view(s).substr(0, eq + 1)) return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string_view v(*e);
        if (v.starts_with("SDL_VIDEODRIVER=") || v.starts_with("SDL_AUDIODRIVER=") || v.starts_with("QV_") ||
            is_set_here(v))
            continue;
        env.emplace_back(v);
    }
    env.insert(env.end(), set.begin(), set.end());
    return env;
}

// Starts `exe` with `args` (after its own name) in `env`, its output to /dev/null; the process id,
// or -1 when it could not start.
inline pid_t spawn_quiet(const std::string& exe, const std::vector<std::string>& args,
                         const std::vector<std::string>& env) {
    std::vector<std::string> arg_text{exe};
    arg_text.insert(arg_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text = env;
    std::vector<char*> argv, envp;
    for (std::string& s : arg_text) argv.push_back(s.data());
    argv.push_back(nullptr);
    for (std::string& s : env_text) envp.push_back(s.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

}  // namespace qv::bench
