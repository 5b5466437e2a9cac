/*
 * Measures a stereo signal in two independent ways. For loudness, each channel runs through its
 * own pair of filters, the squared output is gathered into 100 ms steps, four neighbouring steps
 * make one block, and two gates pick the blocks that count. For the peak, each channel is
 * interpolated at three points between neighbouring samples and the larger channel wins. Nothing
 * carries over between calls except a table of interpolation weights, built once and then only
 * read.
 */
#include "tools/assetgen/loudness_meter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qv::assetgen {
namespace {

constexpr double PI_ = 3.14159265358979323846;

// Second-order filter with a0 already divided out; the defaults pass the input through unchanged.
// It keeps its own history, so samples must go in order and each channel needs its own instance.
struct Biquad {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1, x1 = x, y2 = y1, y1 = y;
        return y;
    }
};

// The two stages of the K weighting: a shelf that lifts the presence range by 4 dB (the head's
// effect) and a high-pass that leaves out what is felt rather than heard.
std::array<Biquad, 2> k_weighting(int rate) {
    std::array<Biquad, 2> f;
    {
        const double f0 = 1681.974450955533, gain_db = 3.999843853973347, q = 0.7071752369554196;
        const double k = std::tan(PI_ * f0 / rate), vh = std::pow(10.0, gain_db / 20.0),
                     vb = std::pow(vh, 0.4996667741545416), a0 = 1.0 + k / q + k * k;
        f[0].b0 = (vh + vb * k / q + k * k) / a0;
        f[0].b1 = 2.0 * (k * k - vh) / a0;
        f[0].b2 = (vh - vb * k / q + k * k) / a0;
        f[0].a1 = 2.0 * (k * k - 1.0) / a0;
        f[0].a2 = (1.0 - k / q + k * k) / a0;
    }
    {
        const double f0 = 38.13547087602444, q = 0.5003270373238773;
        const double k = std::tan(PI_ * f0 / rate), a0 = 1.0 + k / q + k * k;
        // These three sum to zero, so a constant offset in the signal adds nothing once the filter
        // has settled.
        f[1].b0 = 1.0, f[1].b1 = -2.0, f[1].b2 = 1.0;
        f[1].a1 = 2.0 * (k * k - 1.0) / a0;
        f[1].a2 = (1.0 - k / q + k * k) / a0;
    }
    return f;
}

constexpr int TAPS = 24;  // per phase: 12 samples either side
constexpr int PHASES = 4;

// Windowed-sinc interpolators for the three points between two samples.
std::array<std::array<double, TAPS>, PHASES - 1> interpolators() {
    std::array<std::array<double, TAPS>, PHASES - 1> h{};
    for (int p = 1; p < PHASES; ++p) {
        const double frac = static_cast<double>(p) / PHASES;
        for (int k = 0; k < TAPS; ++k) {
            // The point lies between taps 11 and 12 and frac is never 0, so x is never 0 and the
            // sinc needs no special case. For frac 0.25, x runs from -11.25 to 11.75, inside the
            // window's zeros at -12 and 12.
            const double x = (k - TAPS / 2 + 1) - frac;  // distance from the point to sample k
            const double sinc = std::sin(PI_ * x) / (PI_ * x);
            const double w = 0.5 + 0.5 * std::cos(PI_ * x / (TAPS / 2));
            h[p - 1][k] = sinc * w;
        }
    }
    return h;
}

double channel_true_peak(const std::vector<float>& s) {
    static const auto H = interpolators();
    double sum_abs = 0.0;
    for (const auto& h : H) {
        double s_abs = 0.0;
        for (double c : h) s_abs += std::fabs(c);
        sum_abs = std::max(sum_abs, s_abs);
    }
    double peak = 0.0;
    for (float v : s) peak = std::max(peak, static_cast<double>(std::fabs(v)));
    // Between quiet samples no point can reach the peak found so far: skip those stretches.
    const double quiet = peak / sum_abs;
    const long n = static_cast<long>(s.size());
    for (long i = 0; i + 1 < n; ++i) {
        const long first = i - TAPS / 2 + 1;
        double local = 0.0;
        for (int k = 0; k < TAPS; ++k) {
            const long j = first + k;
            if (j >= 0 && j < n) local = std::max(local, static_cast<double>(std::fabs(s[j])));
        }
        // An interpolated value is at most local times sum_abs, so below this bound it cannot
        // raise the peak. The peak only grows, so a bound taken from the plain samples stays valid
        // throughout.
        if (local < quiet) continue;
        for (const auto& h : H) {
            double v = 0.0;
            for (int k = 0; k < TAPS; ++k) {
                const long j = first + k;
                if (j >= 0 && j < n) v += h[k] * s[j];
            }
            peak = std::max(peak, std::fabs(v));
        }
    }
    return peak;
}

}  // namespace

double LoudnessMeter::integrated_lufs(const std::vector<float>& left, const std::vector<float>& right,
                                      int rate) {
    const size_t n = std::min(left.size(), right.size());
    const size_t step = static_cast<size_t>(rate) / 10, block = 4 * step;
    // At 48000 Hz a block is 19200 samples; a shorter signal cannot fill one and reads as silence.
    if (rate <= 0 || n < block) return -70.0;
    // Mean square of each 100 ms quarter of the weighted signal, both channels summed.
    std::vector<double> quarter(n / step, 0.0);
    auto fl = k_weighting(rate), fr = k_weighting(rate);
    for (size_t i = 0; i < quarter.size() * step; ++i) {
        const double l = fl[1].run(fl[0].run(left[i])), r = fr[1].run(fr[0].run(right[i]));
        quarter[i / step] += (l * l + r * r) / static_cast<double>(step);
    }
    // Blocks start 100 ms apart and overlap by three quarters: ten quarters give seven blocks.
    std::vector<double> blocks;
    for (size_t q = 0; q + 4 <= quarter.size(); ++q)
        blocks.push_back((quarter[q] + quarter[q + 1] + quarter[q + 2] + quarter[q + 3]) / 4.0);
    auto lufs = [](double z) { return -0.691 + 10.0 * std::log10(std::max(z, 1e-20)); };
    // Averages energies rather than decibels; 0.0 means that no block passed the gate.
    auto gated_mean = [&](double gate) {
        double sum = 0.0;
        size_t count = 0;
        for (double z : blocks)
            if (lufs(z) > gate) sum += z, ++count;
        return count ? sum / static_cast<double>(count) : 0.0;
    };
    const double above_silence = gated_mean(-70.0);
    if (above_silence <= 0.0) return -70.0;
    // The loudest block is never below the mean, so at least one passes this second gate. With a
    // first mean of -14 LUFS, blocks at -24 or lower are left out.
    return lufs(gated_mean(lufs(above_silence) - 10.0));
}

double LoudnessMeter::true_peak_db(const std::vector<float>& left, const std::vector<float>& right) {
    const double peak = std::max(channel_true_peak(left), channel_true_peak(right));
    return 20.0 * std::log10(std::max(peak, 1e-10));
}

}  // namespace qv::assetgen
