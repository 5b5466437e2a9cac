/*
 * Maps a progress t to an eased value. Each curve is written once, in its "in" form; the "out"
 * form is that curve turned around, and the two mixed eases join half-size copies of both at t =
 * 0.5. A new curve therefore needs only a case in ease_in that gives 0 at 0 and 1 at 1.
 */
#include "platform/scene/easing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv {
namespace {

constexpr double PI = std::numbers::pi;

// The "in" form of each curve; the other eases are built from it.
double ease_in(Trans trans, double t) {
    switch (trans) {
        case Trans::Linear:
            return t;
        case Trans::Sine:
            return 1.0 - std::cos(t * PI / 2.0);
        case Trans::Quad:
            return t * t;
        case Trans::Cubic:
            return t * t * t;
        case Trans::Quart:
            return t * t * t * t;
        case Trans::Quint:
            return t * t * t * t * t;
        case Trans::Expo:
            // The power alone would give 2^-10, about 0.001, at t = 0, so the start is set to
            // exactly 0.
            return t <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * t - 10.0);
        case Trans::Circ:
            // Keeps rounding from pushing the root's argument below zero, which would give NaN.
            return 1.0 - std::sqrt(std::max(0.0, 1.0 - t * t));
        case Trans::Back: {
            constexpr double c1 = 1.70158, c3 = c1 + 1.0;
            // Dips below 0 before rising: at t = 0.5 it gives about -0.088, so callers must accept
            // values outside [0, 1].
            return c3 * t * t * t - c1 * t * t;
        }
        case Trans::Elastic: {
            // The formula misses 0 slightly at the start (about -0.0005), so both ends are fixed.
            if (t <= 0.0) return 0.0;
            if (t >= 1.0) return 1.0;
            constexpr double c4 = 2.0 * PI / 3.0;
            return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((t * 10.0 - 10.75) * c4);
        }
        case Trans::Bounce: {
            // in(t) = 1 - out(1 - t), with the classic four-arc bounce as out.
            double x = 1.0 - t;
            // n1 is d1 squared, so the first arc reaches exactly 1 at x = 1 / d1. For t = 0.5, x =
            // 0.5 falls in the second arc: out is 0.765625 and the result 0.234375.
            constexpr double n1 = 7.5625, d1 = 2.75;
            double out;
            if (x < 1.0 / d1) {
                out = n1 * x * x;
            } else if (x < 2.0 / d1) {
                x -= 1.5 / d1;
                out = n1 * x * x + 0.75;
            } else if (x < 2.5 / d1) {
                x -= 2.25 / d1;
                out = n1 * x * x + 0.9375;
            } else {
                x -= 2.625 / d1;
                out = n1 * x * x + 0.984375;
            }
            return 1.0 - out;
        }
    }
    return t;
}

double ease_out(Trans trans, double t) {
    // Quad at t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    return 1.0 - ease_in(trans, 1.0 - t);
}

}  // namespace

double ease_value(Trans trans, Ease ease, double t) {
    // Progress past either end holds the end value.
    t = std::clamp(t, 0.0, 1.0);
    switch (ease) {
        case Ease::In:
            return ease_in(trans, t);
        case Ease::Out:
            return ease_out(trans, t);
        case Ease::InOut:
            // Quad at t = 0.25 gives ease_in(0.5) * 0.5 = 0.125, and at t = 0.75 it gives 0.5 +
            // 0.75 * 0.5 = 0.875.
            return t < 0.5 ? ease_in(trans, t * 2.0) * 0.5 : 0.5 + ease_out(trans, t * 2.0 - 1.0) * 0.5;
        case Ease::OutIn:
            return t < 0.5 ? ease_out(trans, t * 2.0) * 0.5 : 0.5 + ease_in(trans, t * 2.0 - 1.0) * 0.5;
    }
    return t;
}

}  // namespace qv
