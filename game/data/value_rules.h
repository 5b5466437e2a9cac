#pragma once
// The rules every file-read value goes through: what counts as a number, how values turn into text,
// integers and truth values. Shared by the chart, settings, record and melody readers.
#include <cstdint>
#include <string>

#include "platform/core/variant.h"

namespace qv {

// The member under key, or a nil value: a reference, so reading a member never copies it.
[[nodiscard]] const Variant& member_of(const VariantDict& d, std::string_view key);
[[nodiscard]] bool is_number(const Variant& v);                          // an integer or a finite real
[[nodiscard]] double number_or(const Variant& v, double fallback);       // the number, else the fallback
[[nodiscard]] int64_t truncated_or(const Variant& v, int64_t fallback);  // the number truncated towards zero
[[nodiscard]] double clamped_number(const Variant& v, double fallback, double lo, double hi);
[[nodiscard]] int64_t clamped_truncated(const Variant& v, int64_t fallback, int64_t lo, int64_t hi);
[[nodiscard]] std::string to_text(const Variant& v);  // texts as they are; others as displayed; nil ""
[[nodiscard]] bool to_truth(const Variant& v, bool fallback);          // bools, numbers, "true"/"false" words
[[nodiscard]] int64_t to_integer(const Variant& v, int64_t fallback);  // numbers and integer texts

}  // namespace qv
