#pragma once
// Lets GoogleTest print Variants readably in failure messages.
#include <ostream>

#include "platform/core/variant.h"

namespace qv {
inline void PrintTo(const Variant& v, std::ostream* os) {
    *os << variant_type_name(v.type()) << "(" << v.to_display() << ")";
}
}  // namespace qv
