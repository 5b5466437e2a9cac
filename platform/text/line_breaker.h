#pragma once
// Line-break opportunities from ICU's line iterator: between words, and inside Chinese, Japanese
// and Thai text, which has no spaces (Thai by dictionary).
#include <cstdint>
#include <string_view>
#include <vector>

struct UBreakIterator;  // ICU's, from unicode/ubrk.h

namespace qv {

struct LineBreak {
    uint32_t offset = 0;  // byte offset the next line would start at
    bool hard = false;    // after a newline: the line must end here
};

// Each breaker owns its ICU iterator, opened on first use (opening one loads the rules and
// dictionaries) and reused after, so breakers never share an iterator's position. A copy opens its
// own.
class LineBreaker {
  public:
    LineBreaker() = default;
    ~LineBreaker();
    LineBreaker(const LineBreaker&) {}
    LineBreaker& operator=(const LineBreaker&) { return *this; }
    LineBreaker(LineBreaker&& other) noexcept;
    LineBreaker& operator=(LineBreaker&& other) noexcept;

    // Every opportunity after the start of `utf8`, the end of the text included.
    void opportunities(std::string_view utf8, std::vector<LineBreak>& out);
    [[nodiscard]] bool is_open() const { return _it != nullptr; }

  private:
    ::UBreakIterator* iterator();
    ::UBreakIterator* _it = nullptr;
    bool _tried = false;  // opening failed once: it will fail again
};

}  // namespace qv
