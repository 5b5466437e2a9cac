/*
 * Counts from a steady_clock reading taken during static initialisation, so setting the system
 * clock does not disturb it.
 */
#include "platform/core/ticks.h"

#include <chrono>

namespace qv {
namespace {
const auto g_origin = std::chrono::steady_clock::now();
}

int64_t ticks_usec() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - g_origin)
        .count();
}
int64_t ticks_msec() {
    // Whole milliseconds, rounded down: 1999 microseconds give 1.
    return ticks_usec() / 1000;
}
double ticks_seconds() {
    return static_cast<double>(ticks_usec()) / 1e6;
}

}  // namespace qv
