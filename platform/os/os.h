#pragma once
// Services of the operating system the game asks for: the command line, environment variables,
// platform feature tags, the system locale, vibration, opening a link, clocks and the date, quit and
// reloading the main scene. Window and display services live in window.h.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class OS {
  public:
    // Command line: main() hands it over once; tests may set their own.
    static void set_cmdline(int argc, const char* const* argv);
    static void set_cmdline_args(std::vector<std::string> args);  // without the program name
    [[nodiscard]] static std::vector<std::string> get_cmdline_args();
    // The user's arguments: those after "--" when there is one, else all of them.
    [[nodiscard]] static std::vector<std::string> get_cmdline_user_args();
    [[nodiscard]] static bool has_user_arg(std::string_view arg);

    [[nodiscard]] static std::string get_environment(std::string_view name);  // "" when unset
    [[nodiscard]] static bool has_environment(std::string_view name);

    // "desktop", "pc", "linux" and the processor ("x86_64"/"arm64") hold here; the handheld and web
    // tags ("android", "ios", "web", "mobile", "web_android", "web_ios") never do. Any letter case.
    [[nodiscard]] static bool has_feature(std::string_view tag);
    [[nodiscard]] static std::string get_name();  // "Linux"

    // The system locale as "ll_CC" (or "ll") from LC_ALL, LC_MESSAGES, then LANG; "en" for C/POSIX
    // or when none is set.
    [[nodiscard]] static std::string get_locale();
    [[nodiscard]] static std::string locale_from_value(std::string_view value);  // "zh_TW.UTF-8" -> "zh_TW"

    [[nodiscard]] static bool can_vibrate() { return false; }  // no vibration motor on a desktop
    static void vibrate(int duration_ms, double amplitude);    // a no-op here

    // Opens an "https://" link in the system browser; anything else is refused with a warning. The
    // opener is started with an argument vector, never through a shell. false when refused or when
    // the opener could not be started.
    static bool open_link(std::string_view url);
    [[nodiscard]] static bool is_openable_link(std::string_view url);
    static void set_link_opener(std::string program);  // "xdg-open" by default; tests use a stub

    [[nodiscard]] static int64_t ticks_msec();
    [[nodiscard]] static int64_t ticks_usec();
    [[nodiscard]] static double unix_time();  // seconds since 1970 with fractions
    struct Date {
        int year = 1970;
        int month = 1;
        int day = 1;
    };
    [[nodiscard]] static Date local_date();
    [[nodiscard]] static std::string local_date_text();  // "2026-12-31"

    // Through the live SceneTree; nothing happens without one.
    static void quit(int exit_code = 0);
    static void reload_main_scene();
};

}  // namespace qv
