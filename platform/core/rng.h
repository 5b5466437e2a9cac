#pragma once
// Seeded PCG32 random generator (XSH RR): same seed, same sequence on every machine.
#include <cstdint>

namespace qv {

class Rng {
  public:
    explicit Rng(uint64_t seed = 0x853c49e6748fea9bULL) { set_seed(seed); }

    void set_seed(uint64_t seed);
    void randomize();  // seed from the clock
    [[nodiscard]] uint64_t seed() const { return _seed; }

    uint32_t randi();                               // full 32-bit range
    double randf();                                 // [0, 1)
    double randf_range(double from, double to);     // [from, to)
    int64_t randi_range(int64_t from, int64_t to);  // inclusive at both ends; order-insensitive

  private:
    uint64_t _seed = 0;
    uint64_t _state = 0;
    uint64_t _inc = 0;
};

}  // namespace qv
