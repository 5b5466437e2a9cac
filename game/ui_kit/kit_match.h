#pragma once
// The kit's two equality questions: "is this the same accent?" and "is this the option's value?".
#include "platform/core/color.h"
#include "platform/core/variant.h"

namespace qv {

// Same colour to within a rounding step on every channel, alpha included.
[[nodiscard]] bool colors_match(const Color& a, const Color& b);

// Numbers compare by value (60 equals 60.0), texts by content; a text never equals a number.
[[nodiscard]] bool values_match(const Variant& a, const Variant& b);

}  // namespace qv
