/*
 * Colour comparison with a small tolerance, and Variant comparison across number types.
 */
#include "game/ui_kit/kit_match.h"

#include <cmath>

namespace qv {

bool colors_match(const Color& a, const Color& b) {
    constexpr float EPS = 1e-5f;
    return std::fabs(a.r - b.r) <= EPS && std::fabs(a.g - b.g) <= EPS && std::fabs(a.b - b.b) <= EPS &&
           std::fabs(a.a - b.a) <= EPS;
}

bool values_match(const Variant& a, const Variant& b) {
    if (a.is_number() && b.is_number()) {
        // Whole numbers are compared as such, since converting very large ones to real could make
        // neighbours equal.
        if (a.type() == Variant::Type::Int && b.type() == Variant::Type::Int) return a.as_int() == b.as_int();
        return a.as_real() == b.as_real();
    }
    return a == b;
}

}  // namespace qv
