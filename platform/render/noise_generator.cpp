/*
 * Turns a seed into a shuffled table, the table into simplex noise, and sums octaves of that noise
 * into single samples or whole images. set_seed fills the table that simplex reads to pick a
 * gradient for each lattice corner. sample calls simplex once per octave, and make_image calls
 * sample once per pixel, or four times when seamless. Frequency, octaves and gain are read at
 * sampling time, so changing them needs no reseeding.
 */
#include "platform/render/noise_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/rng.h"

namespace qv {

namespace {
constexpr float F2 = 0.36602540378f;  // (sqrt(3) - 1) / 2
constexpr float G2 = 0.21132486540f;  // (3 - sqrt(3)) / 6
constexpr float GRAD[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// The cast truncates toward zero, so negatives take one off: -0.3 truncates to 0 and gives -1.
int fast_floor(float v) {
    return v >= 0 ? static_cast<int>(v) : static_cast<int>(v) - 1;
}
}  // namespace

NoiseGenerator::NoiseGenerator(int seed) {
    set_seed(seed);
}

void NoiseGenerator::set_seed(int seed) {
    // Going through uint32_t keeps a negative seed from sign-extending to 64 bits; the + 1 gives
    // seed 0 a nonzero start.
    Rng rng(static_cast<uint64_t>(static_cast<uint32_t>(seed)) * 2654435761ULL + 1);
    for (int i = 0; i < 256; ++i) _perm[i] = static_cast<uint8_t>(i);
    // Swapping within the table keeps it a permutation: each value 0..255 stays in it exactly
    // once.
    for (int i = 255; i > 0; --i) std::swap(_perm[i], _perm[rng.randi() % (i + 1)]);
    // The second copy saves wrapping the sums in simplex, whose largest index is 255 + 1 + 255 =
    // 511.
    for (int i = 0; i < 256; ++i) _perm[256 + i] = _perm[i];
}

float NoiseGenerator::simplex(float x, float y) const {
    const float s = (x + y) * F2;
    const int i = fast_floor(x + s), j = fast_floor(y + s);
    const float t = (i + j) * G2;
    const float x0 = x - (i - t), y0 = y - (j - t);
    // The skewed cell is two triangles; the larger offset says which one holds the point, and so
    // whether the middle corner is one step along x or y.
    const int i1 = x0 > y0 ? 1 : 0, j1 = x0 > y0 ? 0 : 1;
    const float x1 = x0 - i1 + G2, y1 = y0 - j1 + G2;
    const float x2 = x0 - 1.0f + 2.0f * G2, y2 = y0 - 1.0f + 2.0f * G2;
    // Masking also wraps negative cells, -1 to 255, so the pattern of gradients repeats every 256
    // cells.
    const int ii = i & 255, jj = j & 255;
    auto corner = [&](float cx, float cy, int gi) {
        // A corner's weight falls to zero at squared distance 0.5; beyond it the fourth power
        // would turn positive again, hence the early return.
        float tt = 0.5f - cx * cx - cy * cy;
        if (tt < 0) return 0.0f;
        tt *= tt;
        return tt * tt * (GRAD[gi & 7][0] * cx + GRAD[gi & 7][1] * cy);
    };
    const float n0 = corner(x0, y0, _perm[ii + _perm[jj]]);
    const float n1 = corner(x1, y1, _perm[ii + i1 + _perm[jj + j1]]);
    const float n2 = corner(x2, y2, _perm[ii + 1 + _perm[jj + 1]]);
    return 70.0f * (n0 + n1 + n2);
}

float NoiseGenerator::sample(float x, float y) const {
    float sum = 0.0f, amp = 1.0f, norm = 0.0f, f = _frequency;
    for (int o = 0; o < _octaves; ++o) {
        sum += simplex(x * f, y * f) * amp;
        norm += amp;
        amp *= _gain;
        f *= LACUNARITY;
    }
    // Dividing by the summed amplitudes keeps the range of one octave: gain 0.5 with 5 octaves
    // divides by 1.9375.
    return norm > 0 ? sum / norm : 0.0f;
}

Image NoiseGenerator::make_image(int width, int height, bool seamless, float skirt, bool normalize) const {
    Image img(width, height);
    if (img.is_empty()) return img;
    std::vector<float> v(static_cast<size_t>(width) * height);
    // Width 256 with skirt 0.1 blends 25 columns. At least one is kept, as the width of the skirt
    // is a divisor below.
    const int sw = seamless ? std::max(1, static_cast<int>(width * std::clamp(skirt, 0.01f, 1.0f))) : 0;
    const int sh = seamless ? std::max(1, static_cast<int>(height * std::clamp(skirt, 0.01f, 1.0f))) : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            float value = sample(static_cast<float>(x), static_cast<float>(y));
            if (seamless) {
                // Inside the skirt, cross-fade with the noise one period further on, so the last
                // column runs on into the first (and the same for rows).
                const float tx = x < sw ? static_cast<float>(x) / sw : 1.0f;
                const float ty = y < sh ? static_cast<float>(y) / sh : 1.0f;
                const float fx = static_cast<float>(x + width), fy = static_cast<float>(y + height);
                const float a = value, b = sample(fx, static_cast<float>(y));
                const float c = sample(static_cast<float>(x), fy), d = sample(fx, fy);
                // At x = 0 only b counts, the sample at x = width, which directly follows the last
                // column's sample at width - 1.
                const float top = b + (a - b) * tx, bottom = d + (c - d) * tx;
                value = bottom + (top - bottom) * ty;
            }
            v[static_cast<size_t>(y) * width + x] = value;
        }
    float lo = -1.0f, hi = 1.0f;
    if (normalize) {
        auto [mn, mx] = std::minmax_element(v.begin(), v.end());
        lo = *mn;
        // A flat image would make hi - lo zero; the + 1 turns every pixel black instead.
        hi = *mx > *mn ? *mx : *mn + 1.0f;
    }
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float g = std::clamp((v[static_cast<size_t>(y) * width + x] - lo) / (hi - lo), 0.0f, 1.0f);
            img.set_pixel(x, y, {g, g, g, 1.0f});
        }
    return img;
}

}  // namespace qv
