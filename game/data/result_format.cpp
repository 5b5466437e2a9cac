/*
 * Turns raw play figures into display form: a rank letter with its colour, and fixed text layouts
 * for score, accuracy and length.
 */
#include "game/data/result_format.h"

#include <algorithm>
#include <cmath>

#include "game/data/palette.h"
#include "platform/core/format.h"

namespace qv {

namespace {
// Rounds to a whole number that fits an int64; non-finite values read as 0.
int64_t whole(double v) {
    // Has to come before the clamp: std::clamp lets a NaN through, and casting that is undefined.
    // The bound 9.0e18 stays just under 2^63.
    if (!std::isfinite(v)) return 0;
    return static_cast<int64_t>(std::clamp(std::round(v), -9.0e18, 9.0e18));
}
}  // namespace

// Compares the unrounded percent, so 98.996 is an A. A NaN fails every test and ends as D.
std::string ResultFormat::rank_for(double acc, bool ap) {
    if (ap) return "Λ";
    if (acc >= 99.0) return "S";
    if (acc >= 97.0) return "A";
    if (acc >= 94.0) return "B";
    if (acc >= 90.0) return "C";
    return "D";
}

Color ResultFormat::rank_color(std::string_view rank) {
    if (rank == "Λ") return palette::CYAN;
    if (rank == "S") return palette::PURPLE;
    if (rank == "A") return palette::MAGENTA;
    if (rank == "B") return *Color::from_html("#5BC0EB");
    if (rank == "C") return *Color::from_html("#FEE440");
    return *Color::from_html("#FF5C5C");
}

std::string ResultFormat::format_score(double v) {
    return format_text("%07d", whole(v));
}

std::string ResultFormat::format_acc(double v) {
    return format_text("%.2f%%", std::isfinite(v) ? v : 0.0);
}

std::string ResultFormat::format_length(double seconds) {
    // Rounding comes before the split, so 59.6 gives 60 and "1:00"; a negative length gives
    // "0:00".
    const int64_t s = std::max<int64_t>(whole(seconds), 0);
    return format_text("%d:%02d", s / 60, s % 60);
}

}  // namespace qv
