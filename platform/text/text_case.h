#pragma once
// Unicode case mapping of UTF-8 text (ICU): "straße" -> "STRASSE", "tiếng" -> "TIẾNG".
#include <string>
#include <string_view>

namespace qv {

[[nodiscard]] std::string to_upper_text(std::string_view text);  // the text unchanged on bad input

}  // namespace qv
