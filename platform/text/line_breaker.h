#pragma once
// Line-break opportunities from ICU's line iterator: between words, and inside Chinese, Japanese
// and Thai text, which has no spaces (Thai by dictionary).
#include <cstdint>
#include <string_view>
#include <vector>

namespace qv {

struct LineBreak {
    uint32_t offset = 0;  // byte offset the next line would start at
    bool hard = false;    // after a newline: the line must end here
};

class LineBreaker {
  public:
    // Every opportunity after the start of `utf8`, the end of the text included.
    static void opportunities(std::string_view utf8, std::vector<LineBreak>& out);
};

}  // namespace qv
