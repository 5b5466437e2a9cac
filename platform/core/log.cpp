/*
 * Routes each message through log_message, which stores it in the calling thread's innermost
 * LogCapture or writes it out under a mutex. The captures of a thread form a linked list from
 * g_capture through _outer, so a capture must end on the thread that created it.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace qv {
namespace {
std::mutex g_log_mutex;
thread_local LogCapture* g_capture = nullptr;

const char* level_tag(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "";
        case LogLevel::Warning:
            return "WARNING: ";
        case LogLevel::Error:
            return "ERROR: ";
    }
    return "";
}
}  // namespace

// Only the presence of the variable counts, so an empty value turns the echo on too.
LogCapture::LogCapture() : _outer(g_capture), _echo(std::getenv("QV_LOG_ECHO") != nullptr) {
    g_capture = this;
}
LogCapture::~LogCapture() {
    // Captures may end out of their nesting order (one held by a fixture, one by a test): unlink this
    // one wherever it sits, so the thread never keeps a capture that has gone.
    if (g_capture == this) {
        g_capture = _outer;
        return;
    }
    for (LogCapture* c = g_capture; c; c = c->_outer)
        if (c->_outer == this) {
            c->_outer = _outer;
            return;
        }
}

int LogCapture::count(LogLevel level) const {
    int n = 0;
    for (const auto& e : _entries) n += e.level == level ? 1 : 0;
    return n;
}

bool LogCapture::contains(std::string_view fragment) const {
    for (const auto& e : _entries)
        if (e.message.find(fragment) != std::string::npos) return true;
    return false;
}

void log_message(LogLevel level, std::string_view message) {
    if (g_capture) {
        g_capture->_entries.push_back({level, std::string(message)});
        // Only the innermost capture's echo setting matters; outer ones neither store nor print
        // the message.
        if (!g_capture->_echo) return;
    }
    std::lock_guard lock(g_log_mutex);
    std::FILE* out = level == LogLevel::Info ? stdout : stderr;
    // The explicit length is needed because a string_view need not end in a zero byte.
    std::fprintf(out, "%s%.*s\n", level_tag(level), static_cast<int>(message.size()), message.data());
    std::fflush(out);
}

void log_info(std::string_view message) {
    log_message(LogLevel::Info, message);
}
void log_warning(std::string_view message) {
    log_message(LogLevel::Warning, message);
}
void log_error(std::string_view message) {
    log_message(LogLevel::Error, message);
}

}  // namespace qv
