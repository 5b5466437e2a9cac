#pragma once
// The warning/error log. Messages are UTF-8 and go to stderr; tests can capture them.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

enum class LogLevel { Info, Warning, Error };

void log_info(std::string_view message);
void log_warning(std::string_view message);
void log_error(std::string_view message);

// Collects every message logged while it lives (nesting allowed; the innermost collects).
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    struct Entry {
        LogLevel level;
        std::string message;
    };
    [[nodiscard]] const std::vector<Entry>& entries() const { return _entries; }
    [[nodiscard]] int count(LogLevel level) const;
    [[nodiscard]] int warnings() const { return count(LogLevel::Warning); }
    [[nodiscard]] int errors() const { return count(LogLevel::Error); }
    [[nodiscard]] bool contains(std::string_view fragment) const;  // any message holding the fragment
    void clear() { _entries.clear(); }

  private:
    friend void log_message(LogLevel, std::string_view);
    std::vector<Entry> _entries;
    LogCapture* _outer = nullptr;
    bool _echo = false;
};

void log_message(LogLevel level, std::string_view message);

}  // namespace qv
