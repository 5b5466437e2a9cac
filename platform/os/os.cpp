/*
 * Answers the program's questions to the operating system through static functions. The command
 * line and the link opener are the shared state; one mutex guards both, and readers take copies so
 * that nothing slow runs under the lock. Environment, locale and clock values are read afresh on
 * each call. Quit and scene reload are passed on to the current SceneTree.
 */
#include "platform/os/os.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>

#include "platform/core/log.h"
#include "platform/core/ticks.h"
#include "platform/scene/scene_tree.h"

extern char** environ;

namespace qv {
namespace {

std::mutex g_mutex;
std::vector<std::string> g_args;
std::string g_opener = "xdg-open";

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, so bytes above 0x7F must arrive as
    // unsigned char.
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

}  // namespace

void OS::set_cmdline(int argc, const char* const* argv) {
    std::vector<std::string> args;
    // Starts at 1 because argv[0] is the program name.
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    set_cmdline_args(std::move(args));
}

void OS::set_cmdline_args(std::vector<std::string> args) {
    std::lock_guard lock(g_mutex);
    g_args = std::move(args);
}

std::vector<std::string> OS::get_cmdline_args() {
    std::lock_guard lock(g_mutex);
    return g_args;
}

std::vector<std::string> OS::get_cmdline_user_args() {
    std::lock_guard lock(g_mutex);
    const auto dashes = std::find(g_args.begin(), g_args.end(), "--");
    if (dashes == g_args.end()) return g_args;
    // With "game a -- b c" this returns "b" and "c". Only the first "--" splits; a later one is
    // kept as an ordinary argument.
    return std::vector<std::string>(dashes + 1, g_args.end());
}

bool OS::has_user_arg(std::string_view arg) {
    const auto args = get_cmdline_user_args();
    return std::find(args.begin(), args.end(), arg) != args.end();
}

std::string OS::get_environment(std::string_view name) {
    // A string_view need not end in a null byte, which getenv requires, hence the temporary
    // string.
    const char* v = std::getenv(std::string(name).c_str());
    return v ? v : "";
}

bool OS::has_environment(std::string_view name) {
    return std::getenv(std::string(name).c_str()) != nullptr;
}

bool OS::has_feature(std::string_view tag) {
    const std::string t = lower(tag);
    if (t == "desktop" || t == "pc" || t == "linux") return true;
#if defined(__x86_64__)
    return t == "x86_64" || t == "64";
#elif defined(__aarch64__)
    return t == "arm64" || t == "64";
#else
    return false;
#endif
}

std::string OS::get_name() {
    return "Linux";
}

std::string OS::locale_from_value(std::string_view value) {
    // language[_territory][.codeset][@modifier]
    value = value.substr(0, value.find_first_of(".@"));
    if (value.empty() || value == "C" || value == "POSIX") return "en";
    const size_t sep = value.find_first_of("_-");
    std::string language = lower(value.substr(0, sep));
    if (language.empty() ||
        !std::all_of(language.begin(), language.end(), [](char c) { return c >= 'a' && c <= 'z'; }))
        return "en";
    // A separator with nothing after it, as in "de_", yields just "de". Otherwise the country is
    // upper-cased and joined with '_', so "pt-br" becomes "pt_BR".
    if (sep == std::string_view::npos || sep + 1 >= value.size()) return language;
    std::string country(value.substr(sep + 1));
    std::transform(country.begin(), country.end(), country.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return language + "_" + country;
}

std::string OS::get_locale() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        // A variable set to an empty string counts as unset, so the next one in the list is tried.
        if (v && v[0]) return locale_from_value(v);
    }
    return "en";
}

void OS::vibrate(int, double) {}

bool OS::is_openable_link(std::string_view url) {
    constexpr std::string_view SCHEME = "https://";
    // The comparison is case-sensitive, and the bare scheme with nothing after it is refused too.
    if (url.size() <= SCHEME.size() || url.substr(0, SCHEME.size()) != SCHEME) return false;
    // No spaces or control bytes: the opener must see one plain address.
    return std::none_of(url.begin(), url.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7F;
    });
}

void OS::set_link_opener(std::string program) {
    std::lock_guard lock(g_mutex);
    g_opener = program.empty() ? "xdg-open" : std::move(program);
}

bool OS::open_link(std::string_view url) {
    if (!is_openable_link(url)) {
        log_warning("link refused (only https:// links open): " + std::string(url));
        return false;
    }
    std::string opener;
    {
        std::lock_guard lock(g_mutex);
        opener = g_opener;
    }
    std::string address(url);
    // argv wants writable char pointers, so it points into the local strings, which must stay
    // alive until the spawn call returns.
    char* argv[] = {opener.data(), address.data(), nullptr};
    pid_t pid = 0;
    // Returns the error number itself instead of setting errno, and looks the program up in PATH
    // when its name has no slash. Success means the child was started, not that the page opened.
    const int err = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (err != 0) {
        log_warning("cannot start " + opener + ": " + std::generic_category().message(err));
        return false;
    }
    // Reap the opener when it ends so it leaves no zombie; the game never waits for it.
    std::thread([pid] {
        int status = 0;
        // Retries only when a signal interrupted the wait; any other failure ends the thread. The
        // pid is captured by value because this function returns long before the child may end.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

int64_t OS::ticks_msec() {
    // The qualifier matters: an unqualified name would find this member first and recurse forever.
    return qv::ticks_msec();
}
int64_t OS::ticks_usec() {
    return qv::ticks_usec();
}

double OS::unix_time() {
    // This is wall-clock time and can jump when the system clock is adjusted, so measure intervals
    // with the ticks functions.
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count();
}

OS::Date OS::local_date() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    // tm counts years from 1900 and months from 0: 126 and 11 become 2026 and 12.
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday};
}

std::string OS::local_date_text() {
    const Date d = local_date();
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", d.year, d.month, d.day);
    return buffer;
}

void OS::quit(int exit_code) {
    if (SceneTree* tree = SceneTree::current()) tree->quit(exit_code);
}

void OS::reload_main_scene() {
    if (SceneTree* tree = SceneTree::current()) tree->reload_main_scene();
}

}  // namespace qv
