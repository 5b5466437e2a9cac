#pragma once
// A configuration text with a first line that marks it as checked and a last line that carries the
// length and checksum of everything before it. Both are ';' comments, so a reader that knows nothing
// of them still reads the text. A file that was cut short (at a line end, inside a number, anywhere)
// or altered fails the check, where the bare text would still have parsed and been trusted.
#include <string>
#include <string_view>

namespace qv {

class CheckedText {
  public:
    enum class Status {
        Ok,         // checked and intact
        Unchecked,  // written before the check existed: no first line, so nothing can be said
        Damaged,    // marked as checked but cut short or altered
    };
    struct Result {
        Status status = Status::Damaged;
        std::string_view body;  // the text without the two lines (the whole text when Unchecked)
    };

    [[nodiscard]] static std::string wrap(std::string_view body);
    [[nodiscard]] static Result unwrap(std::string_view text);  // body points into text
};

}  // namespace qv
