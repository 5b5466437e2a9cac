/*
 * Keeps the start-up lines in one function-local static and writes the joined text out after every
 * append. begin resets the clock base and the list, mark appends and trims, and fail is a mark
 * with a formatted stage, so its line is stored and written the same way. The replaceable clock
 * and path live in the same static and outlast both begin and reset.
 */
#include "game/services/boot_guard.h"

#include <algorithm>

#include "platform/core/format.h"
#include "platform/io/file_access.h"
#include "platform/io/user_data.h"
#include "platform/os/os.h"

namespace qv {
namespace {

struct BootLog {
    std::vector<std::string> lines;
    int64_t start_msec = 0;
    bool started = false;  // a clock that reads 0 at the start must not restart the log's clock
    std::function<int64_t()> clock;
    std::string path_override;
};

BootLog& state() {
    static BootLog log;
    return log;
}

int64_t now_msec() {
    const BootLog& s = state();
    return s.clock ? s.clock() : OS::ticks_msec();
}

}  // namespace

void BootGuard::begin() {
    BootLog& s = state();
    s.start_msec = now_msec();
    s.started = true;
    s.lines.clear();
    mark("boot.begin");
}

void BootGuard::mark(std::string_view stage) {
    BootLog& s = state();
    const int64_t now = now_msec();
    // A mark without a begin before it starts the clock itself, so its line reads 0 ms.
    if (!s.started) {
        s.start_msec = now;
        s.started = true;
    }
    s.lines.push_back(format_text(LINE_FORMAT, now - s.start_msec, stage));
    // Trims from the front: with 241 lines and a limit of 240, the oldest one goes.
    if (s.lines.size() > static_cast<size_t>(MAX_LINES))
        s.lines.erase(s.lines.begin(), s.lines.end() - MAX_LINES);
    write_file();
}

void BootGuard::fail(std::string_view stage, std::string_view reason) {
    mark(format_text(FAIL_FORMAT, stage, reason));
}

std::string BootGuard::tail(int count) {
    const std::vector<std::string>& lines = state().lines;
    // Raises count to at least 1 before the cast, where a negative number would become a huge
    // size_t. An empty log still gives n = 0 and an empty string.
    const size_t n = std::min(lines.size(), static_cast<size_t>(std::max(count, 1)));
    std::string out;
    for (size_t i = lines.size() - n; i < lines.size(); ++i) {
        out += lines[i];
        out += '\n';
    }
    return out;
}

const std::vector<std::string>& BootGuard::lines() {
    return state().lines;
}

std::string BootGuard::file_path() {
    const BootLog& s = state();
    if (!s.path_override.empty()) return s.path_override;
    // An empty path makes write_file return early; the lines then stay in memory, where tail still
    // finds them.
    if (user_data_dir().empty()) return {};
    return user_data_path(LOG_PATH);
}

void BootGuard::set_clock(std::function<int64_t()> msec_now) {
    state().clock = std::move(msec_now);
}

void BootGuard::set_file_path(std::string path) {
    state().path_override = std::move(path);
}

void BootGuard::reset() {
    BootLog& s = state();
    s.lines.clear();
    s.start_msec = 0;
    s.started = false;
}

void BootGuard::write_file() {
    const std::string path = file_path();
    if (path.empty()) return;
    std::string text;
    for (const std::string& line : state().lines) {
        text += line;
        text += '\n';
    }
    // A log that cannot be written must never stop the start: skipped without a message.
    (void)FileAccess::write(path, text);
}

}  // namespace qv
