#pragma once
// BootGuard: the start-up log. One timestamped line per start-up stage, at most MAX_LINES, and the
// whole file "boot.log" in the user data folder rewritten at every line, so that a start that hangs
// or dies leaves every stage it reached on disk. Process-wide: it survives a reload of the main scene.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class BootGuard {
  public:
    static constexpr int MAX_LINES = 240;
    static constexpr std::string_view LOG_PATH = "boot.log";  // in the user data folder
    static constexpr std::string_view LINE_FORMAT = "[%7d ms] %s";
    static constexpr std::string_view FAIL_FORMAT = "!! FAIL %s :: %s";

    static void begin();                       // restarts the clock, empties the log, marks "boot.begin"
    static void mark(std::string_view stage);  // appends a line and rewrites the file
    static void fail(std::string_view stage, std::string_view reason);
    [[nodiscard]] static std::string tail(int count = 12);  // the last lines, each ending in a line feed
    [[nodiscard]] static const std::vector<std::string>& lines();
    [[nodiscard]] static std::string file_path();  // where the log is written; "" when nowhere

    // Tests: a fake millisecond clock (empty: the platform's) and another file ("" = the default).
    static void set_clock(std::function<int64_t()> msec_now);
    static void set_file_path(std::string path);
    static void reset();  // forgets the lines and the start time; keeps clock and path

  private:
    static void write_file();
};

}  // namespace qv
