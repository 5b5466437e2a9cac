/*
 * Turns loosely typed values into numbers, text, integers and truth values without reporting
 * errors: an unsuitable value gives the caller's fallback, or its displayed form in to_text.
 * is_number gates number_or and truncated_or, on which the clamped readers and to_integer build;
 * bools and numeric text pass as numbers in to_integer but not in the others.
 */
#include "game/data/value_rules.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace qv {

const Variant& member_of(const VariantDict& d, std::string_view key) {
    // Static, so the reference handed back for an absent key outlives the call.
    static const Variant nil;
    const Variant* v = d.find(key);
    return v ? *v : nil;
}

bool is_number(const Variant& v) {
    if (v.type() == Variant::Type::Int) return true;
    return v.type() == Variant::Type::Real && std::isfinite(v.as_real());
}

double number_or(const Variant& v, double fallback) {
    return is_number(v) ? v.as_real() : fallback;
}

int64_t truncated_or(const Variant& v, int64_t fallback) {
    if (v.type() == Variant::Type::Int) return v.as_int();
    if (!is_number(v)) return fallback;
    // Reals beyond the integer range saturate rather than overflow.
    const double r = std::trunc(v.as_real());
    // The limits sit just inside the int64_t range, about 9.22e18, because casting a real beyond
    // it is undefined.
    if (r >= 9.2e18) return INT64_C(9200000000000000000);
    if (r <= -9.2e18) return -INT64_C(9200000000000000000);
    return static_cast<int64_t>(r);
}

double clamped_number(const Variant& v, double fallback, double lo, double hi) {
    // The fallback is clamped as well, so one outside lo..hi does not come back as given; lo must
    // not exceed hi.
    return std::clamp(number_or(v, fallback), lo, hi);
}

int64_t clamped_truncated(const Variant& v, int64_t fallback, int64_t lo, int64_t hi) {
    return std::clamp(truncated_or(v, fallback), lo, hi);
}

std::string to_text(const Variant& v) {
    switch (v.type()) {
        case Variant::Type::Nil:
            return {};
        case Variant::Type::String:
            return v.as_string();
        default:
            return v.to_display();
    }
}

bool to_truth(const Variant& v, bool fallback) {
    switch (v.type()) {
        case Variant::Type::Bool:
        case Variant::Type::Int:
            return v.as_bool();
        case Variant::Type::Real:
            return std::isfinite(v.as_real()) ? v.as_real() != 0.0 : fallback;
        case Variant::Type::String: {
            const std::string s = v.as_string();
            if (s == "true" || s == "1") return true;
            if (s == "false" || s == "0" || s.empty()) return false;
            return fallback;
        }
        default:
            return fallback;
    }
}

int64_t to_integer(const Variant& v, int64_t fallback) {
    if (v.type() == Variant::Type::Bool) return v.as_bool() ? 1 : 0;
    if (v.type() != Variant::Type::String) return truncated_or(v, fallback);
    const std::string s = v.as_string();
    int64_t out = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    // The whole text must be an integer in range: "42" gives 42, while "42a", " 42", "+42" and an
    // empty text give the fallback.
    return ec == std::errc() && ptr == s.data() + s.size() ? out : fallback;
}

}  // namespace qv
