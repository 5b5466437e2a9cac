#pragma once
// JSON read into and written from Variant: objects keep their order, integers stay apart from reals,
// non-finite numbers are refused. Parsing never throws; a failure returns nothing with a message.
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/variant.h"

namespace qv {

[[nodiscard]] std::optional<Variant> parse_json(std::string_view text, std::string* error = nullptr);
[[nodiscard]] std::string to_json(const Variant& value, int indent = -1);  // -1 = compact

}  // namespace qv
