#pragma once
// NoiseGenerator: 2D simplex noise with fractal (FBM) octaves, and images made from it; a seamless
// image blends the edges across a skirt so the texture tiles.
#include <cstdint>

#include "platform/render/image.h"

namespace qv {

class NoiseGenerator {
  public:
    explicit NoiseGenerator(int seed = 0);

    void set_seed(int seed);
    void set_frequency(float f) { _frequency = f; }
    void set_fractal_octaves(int n) { _octaves = n < 1 ? 1 : n; }
    void set_fractal_gain(float g) { _gain = g; }

    [[nodiscard]] float simplex(float x, float y) const;  // one octave, about -1..1, no frequency
    [[nodiscard]] float sample(float x, float y) const;   // fractal, with frequency, about -1..1

    // Grey RGBA8 image (alpha 1). Normalised stretches the values to 0..1.
    [[nodiscard]] Image make_image(int width, int height, bool seamless = false, float skirt = 0.1f,
                                   bool normalize = true) const;

  private:
    uint8_t _perm[512];
    float _frequency = 0.01f;
    float _gain = 0.5f;
    static constexpr float LACUNARITY = 2.0f;  // frequency step from one octave to the next
    int _octaves = 5;
};

}  // namespace qv
