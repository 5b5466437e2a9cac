#pragma once
// Monotonic time since process start; the audio clock and input time stamps use the same origin.
#include <cstdint>

namespace qv {

[[nodiscard]] int64_t ticks_msec();
[[nodiscard]] int64_t ticks_usec();
[[nodiscard]] double ticks_seconds();  // ticks_usec() / 1e6

}  // namespace qv
