#pragma once
// Safe printf-style formatting of table texts. Data is never handed to the C library as a format:
// the placeholders "%d %i %s %f" with the flags "+", "0", "-", a width and a precision are handled
// here. A text given no arguments, or holding a bad placeholder, or asking for more arguments than it
// was given, comes back unchanged.
#include <span>
#include <string>
#include <string_view>

#include "platform/core/variant.h"

namespace qv {

[[nodiscard]] std::string format_text(std::string_view format, std::span<const Variant> args);

template <class... Args>
[[nodiscard]] std::string format_text(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return std::string(format);
    } else {
        const Variant values[] = {Variant(args)...};
        return format_text(format, std::span<const Variant>(values));
    }
}

// The placeholders of a format in order, as their conversion letters ("ds" for "%d of %s"); "%%" is
// skipped. Empty when a placeholder is malformed. Used to compare translations with their source.
[[nodiscard]] std::string format_placeholders(std::string_view format, bool* ok = nullptr);

}  // namespace qv
