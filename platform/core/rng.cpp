/*
 * Derives every kind of draw from randi, the one step that advances the state. The sequence
 * therefore depends on how many draws came before, and adding one shifts all later results.
 */
#include "platform/core/rng.h"

#include <chrono>
#include <utility>

namespace qv {

void Rng::set_seed(uint64_t seed) {
    _seed = seed;
    _state = 0;
    // The increment must be odd for the generator to reach its full period; seed 5 gives 11.
    _inc = (seed << 1u) | 1u;
    randi();
    _state += seed;
    randi();
}

void Rng::randomize() {
    set_seed(static_cast<uint64_t>(std::chrono::high_resolution_clock::now().time_since_epoch().count()) *
             6364136223846793005ULL);
}

uint32_t Rng::randi() {
    const uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _inc;
    const auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<uint32_t>(old >> 59u);
    // The mask keeps the left shift at 0 when rot is 0, where a shift by 32 would be undefined.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31u));
}

double Rng::randf() {
    return randi() * (1.0 / 4294967296.0);
}

double Rng::randf_range(double from, double to) {
    return from + (to - from) * randf();
}

int64_t Rng::randi_range(int64_t from, int64_t to) {
    if (from > to) std::swap(from, to);
    const uint64_t span = static_cast<uint64_t>(to - from) + 1u;
    if (span == 0) return static_cast<int64_t>((static_cast<uint64_t>(randi()) << 32) | randi());
    // Rejection sampling keeps the distribution even for spans that do not divide 2^32.
    if (span <= 0xffffffffULL) {
        const auto s = static_cast<uint32_t>(span);
        // This is 2^32 mod s. For s = 6 it is 4, so draws 0 to 3 are repeated and the rest divide
        // evenly by 6.
        const uint32_t limit = static_cast<uint32_t>(-s) % s;
        uint32_t r = randi();
        while (r < limit) r = randi();
        return from + static_cast<int64_t>(r % s);
    }
    const uint64_t r = (static_cast<uint64_t>(randi()) << 32) | randi();
    return from + static_cast<int64_t>(r % span);
}

}  // namespace qv
