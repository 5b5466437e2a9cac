/*
 * Works out the per-user data folder and creates it when asked for. An override set by
 * set_user_data_dir wins over the environment, and the result is not cached, so each call resolves
 * the folder again. An empty string means failure all the way up through user_data_path.
 */
#include "platform/io/user_data.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "platform/core/log.h"
#include "platform/io/file_access.h"

namespace qv {
namespace {

constexpr const char* APP_FOLDER = "quorvale";

std::mutex g_mutex;
std::string g_override;

std::string default_dir() {
    // The XDG rules ignore a relative XDG_DATA_HOME.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/" + APP_FOLDER;
    const char* home = std::getenv("HOME");
    // A relative HOME counts as unset, and the password database is asked instead.
    std::string base = home && home[0] == '/' ? home : "";
    if (base.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) base = pw->pw_dir;
    }
    if (base.empty()) return {};
    return base + "/.local/share/" + APP_FOLDER;
}

}  // namespace

std::string user_data_dir() {
    std::string dir;
    {
        std::lock_guard lock(g_mutex);
        // Only the choice of folder needs the lock; it is released before the disk work and
        // logging below.
        dir = g_override.empty() ? default_dir() : g_override;
    }
    if (dir.empty()) {
        log_warning("no home folder: the user data folder is unavailable");
        return {};
    }
    std::string error;
    if (!FileAccess::make_dirs(dir, &error)) {
        log_warning("cannot create the user data folder " + dir + ": " + error);
        return {};
    }
    return dir;
}

std::string user_data_path(std::string_view name) {
    const std::string dir = user_data_dir();
    if (dir.empty()) return {};  // writes then fail with a message rather than land in the working folder
    return dir + "/" + std::string(name);
}

void set_user_data_dir(std::string path) {
    std::lock_guard lock(g_mutex);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    g_override = std::move(path);
}

}  // namespace qv
